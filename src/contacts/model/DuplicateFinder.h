#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringList>

#include <functional>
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

// Contacts that may be one person. Shared numbers and addresses are followed
// transitively: when A shares a number with B and B an address with C, A, B
// and C are one group. A same name never joins groups: contacts of one name
// that are not one group already make a "同名" group of their own, so a
// contact can be in one group by its number and in a 同名 group too.
struct DuplicateGroup
{
    std::vector<int> rows; // indexes of the rows given to find(), ascending
    int reasons = 0;       // DuplicateReason flags
    QStringList phones;    // the shared phone keys (PhoneNumbers::key)
    QStringList emails;    // the shared addresses, folded
    QStringList names;     // the shared names, folded
    // A 同名 group, joined by nothing but the name: shown, never merged in
    // bulk.
    bool joinedByNameOnly = false;

    // "电话相同（+8613800138000）；同名（张伟）", for the dialog; `showPhone`,
    // when given, writes a phone key as the user reads it.
    QString why(const std::function<QString(const QString &key)> &showPhone = {}) const;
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

    // A name shared by more contacts than this makes no 同名 group: it is a
    // common name, not a sign of one person.
    static constexpr int kMaxSameName = 8;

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

    // The groups after rows were merged: `removed` (ascending) are gone and
    // the later rows moved up over them. Groups left with fewer than two
    // rows go.
    static void removeRows(std::vector<DuplicateGroup> &groups, const std::vector<int> &removed);

    // How many rows from `firstNew` on share a group with a row before it:
    // the contacts an import added that may duplicate ones already there.
    static int countJoiningEarlierRows(const std::vector<DuplicateGroup> &groups, int firstNew);

private:
    // Only the keys of `kinds` (DuplicateReason flags); the others empty.
    void keysInto(const PackedRow &row, Keys &keys,
                  int kinds = DuplicateReason::Phone | DuplicateReason::Email | DuplicateReason::Name) const;

    const PhoneNumbers &m_phones;
    const NameFold &m_names;
};

// The e-mail addresses of a cell, folded: an address is compared without
// case and surrounding space; a cell may hold several (split at , ; and
// spaces). Text without an @ is no address.
void appendEmailKeys(QStringView cell, std::vector<QString> &out);
