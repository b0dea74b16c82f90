#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class PhoneNumbers;

// What a group of contacts is remembered by once the user said they are not
// one person: their texts, in any order of the rows. Equal for the same
// contacts wherever they stand in the list.
QByteArray contactsFingerprint(const std::vector<PackedRow> &contacts);

// Several contacts made into one, field by field. A field whose contacts
// hold one value (or are empty) takes it; where they differ, the user picks
// one of the values, and may keep the others too: they are then joined to
// the notes (备注), each labelled with its field's title. An empty value is
// never offered while another contact has one.
//
// Values that mean the same count as one: phone fields compare as numbers
// (PhoneNumbers keys), the e-mail field without case, every field without
// surrounding space. The first contact's way of writing it is kept.
class ContactMerge
{
public:
    // `contacts` are bodies as the grid holds them (cell k is ContactField k).
    ContactMerge(const std::vector<PackedRow> &contacts, const PhoneNumbers &phones);

    int contactCount() const { return int(m_values.size()); }
    QString value(int contact, int field) const { return m_values[size_t(contact)][field]; }

    // The distinct non-empty values of `field`, in the order of the contacts.
    const QStringList &choices(int field) const { return m_choices[size_t(field)]; }
    // Two or more choices: the user has to decide.
    bool differs(int field) const { return m_choices[size_t(field)].size() > 1; }
    // Whether the contacts' texts of `field` are not all the same (a filled
    // and an empty one, or one number written two ways): shown as different,
    // though nothing need be chosen.
    bool textsDiffer(int field) const;
    // No field differs: the group can be merged without a question.
    bool isConflictFree() const;

    int choice(int field) const { return m_choice[size_t(field)]; }
    void setChoice(int field, int index);
    bool keepsOthers(int field) const { return m_keepOthers[size_t(field)]; }
    void setKeepOthers(int field, bool keep);

    // The merged contact's fields, ContactField::Count of them.
    QStringList resultFields() const;
    PackedRow result() const;

private:
    QString sameness(int field, const QString &text) const;

    const PhoneNumbers &m_phones;
    std::vector<QStringList> m_values; // [contact][field]
    std::vector<QStringList> m_choices;
    std::vector<int> m_choice;
    std::vector<bool> m_keepOthers;
};
