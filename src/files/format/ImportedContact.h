#pragma once

#include "files/format/ContactFields.h"
#include "platform/core/PackedRow.h"

#include <QString>
#include <QSet>
#include <QStringList>

#include <array>

// Collects the values an import finds for one contact. The first value for a
// field goes to the field; a repeat of the same text is dropped; any other
// further value is kept in 备注 as "名称: 值", so that nothing the file held
// is lost.
class ImportedContact
{
public:
    // Offers `value` for `field`; `label` names it in 备注 when the field is
    // taken (the field's title when empty). An empty value is ignored.
    void offer(int field, const QString &value, const QString &label = {});
    // Adds `word` after what the field holds, a space between (a middle
    // name after the given name).
    void appendWord(int field, const QString &word);
    // Sets the field whatever it held.
    void set(int field, const QString &value);
    bool isEmpty(int field) const { return m_fields[size_t(field)].isEmpty(); }
    QString value(int field) const { return m_fields[size_t(field)]; }
    // Keeps "label: value" in 备注.
    void addNote(const QString &label, const QString &value);
    // True when any field or note holds text.
    bool hasContent() const;
    // The contact's 21 cells; 备注 ends with the notes collected, one a line.
    PackedRow take() const;

private:
    std::array<QString, ContactField::Count> m_fields;
    QStringList m_notes;
    QSet<QString> m_noteSet; // each note once, found without a scan

};
