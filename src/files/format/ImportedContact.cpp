#include "files/format/ImportedContact.h"

void ImportedContact::offer(int field, const QString &value, const QString &label)
{
    if (value.isEmpty())
        return;
    QString &cell = m_fields[size_t(field)];
    if (cell.isEmpty())
        cell = value;
    else if (cell != value)
        addNote(label.isEmpty() ? contactFieldTitle(field) : label, value);
}

void ImportedContact::appendWord(int field, const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    QString &cell = m_fields[size_t(field)];
    cell = cell.isEmpty() ? trimmed : cell + u' ' + trimmed;
}

void ImportedContact::set(int field, const QString &value)
{
    m_fields[size_t(field)] = value;
}

void ImportedContact::addNote(const QString &label, const QString &value)
{
    const QString note = label + QStringLiteral(": ") + value;
    if (!m_noteSet.contains(note)) {
        m_noteSet.insert(note);
        m_notes << note;
    }
}

bool ImportedContact::hasContent() const
{
    if (!m_notes.isEmpty())
        return true;
    for (const QString &cell : m_fields) {
        if (!cell.isEmpty())
            return true;
    }
    return false;
}

PackedRow ImportedContact::take() const
{
    // One builder a thread, its buffers kept from contact to contact.
    thread_local PackedRowBuilder builder;
    builder.clear();
    for (int field = 0; field < ContactField::Count; ++field) {
        if (field == ContactField::Notes && !m_notes.isEmpty()) {
            QStringList notes = m_notes;
            if (!m_fields[size_t(field)].isEmpty())
                notes.prepend(m_fields[size_t(field)]);
            builder.append(notes.join(QLatin1Char('\n')));
        } else {
            builder.append(m_fields[size_t(field)]);
        }
    }
    return builder.take();
}
