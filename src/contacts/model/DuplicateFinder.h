#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class NameFold;
class PhoneNumbers;

// Why contacts were put together; a group may have several reasons.
namespace DuplicateReason {
enum : int {
    Phone = 1, // a number in any of the three phone fields, read as a number
    Email = 2, // an e-mail address, case and surrounding space ignored
    Name = 4,  // the same folded name: the weaker "同名"
};
} // namespace DuplicateReason

// Contacts that may be one person. Every contact is in at most one group:
// when A shares a number with B and B an address with C, A, B and C are one
// group (links are followed transitively), and the group lists each shared
// key that joined it.
struct DuplicateGroup
{
    std::vector<int> rows; // indexes of the rows given to find(), ascending
    int reasons = 0;       // DuplicateReason flags
    QStringList phones;    // the shared phone keys (PhoneNumbers::key)
    QStringList emails;    // the shared addresses, folded
    QStringList names;     // the shared names, folded
    // Some contacts are in the group only through a same name: such a group
    // is shown, never merged in bulk.
    bool joinedByNameOnly = false;

    // "电话相同（+8613800138000）；同名（张伟）", for the dialog.
    QString why() const;
};

// Groups contacts by keys: every contact's keys (its phone numbers, e-mail
// addresses and folded name) are sorted together, so that contacts sharing
// one lie side by side; no two contacts are compared as a pair. A million
// contacts take well under a second, spread over the program's thread
// engine. Progress goes to the calling thread's progress sink.
class DuplicateFinder
{
public:
    DuplicateFinder(const PhoneNumbers &phones, const NameFold &names);

    // `rows` are contact bodies (cell k is ContactField k). Groups come in
    // the order of their first row. Throws std::bad_alloc when memory runs
    // out; nothing is changed then.
    std::vector<DuplicateGroup> find(std::span<const PackedRow> rows) const;

    // The keys one contact is grouped by.
    struct Keys
    {
        std::vector<QString> phones;
        std::vector<QString> emails;
        QString name;
    };
    Keys keysOf(const PackedRow &row) const;

    // How many rows from `firstNew` on share a group with a row before it:
    // the contacts an import added that may duplicate ones already there.
    static int countJoiningEarlierRows(const std::vector<DuplicateGroup> &groups, int firstNew);

private:
    const PhoneNumbers &m_phones;
    const NameFold &m_names;
};

// The e-mail addresses of a cell, folded: an address is compared without
// case and surrounding space; a cell may hold several (split at , ; and
// spaces). Text without an @ is no address.
void appendEmailKeys(QStringView cell, std::vector<QString> &out);
