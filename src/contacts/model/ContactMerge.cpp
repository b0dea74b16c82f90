#include "contacts/model/ContactMerge.h"

#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isPhoneField(int field)
{
    return field == ContactField::WorkPhone || field == ContactField::HomePhone || field == ContactField::Mobile;
}

} // namespace

QByteArray contactsFingerprint(const std::vector<PackedRow> &contacts)
{
    std::vector<QByteArray> rows;
    rows.reserve(contacts.size());
    for (const PackedRow &row : contacts) {
        QByteArray text;
        for (int f = 0; f < row.cellCount(); ++f) {
            text += row.cell(f).toUtf8();
            text += '\x1f';
        }
        // Cells past the last filled one read empty either way.
        while (text.endsWith("\x1f\x1f"))
            text.chop(1);
        rows.push_back(std::move(text));
    }
    std::sort(rows.begin(), rows.end());
    QByteArray all;
    for (const QByteArray &row : rows)
        all += row + '\x1e';
    return all;
}

ContactMerge::ContactMerge(const std::vector<PackedRow> &contacts, const PhoneNumbers &phones)
    : m_phones(phones)
    , m_choices(size_t(ContactField::Count))
    , m_choice(size_t(ContactField::Count), 0)
    , m_keepOthers(size_t(ContactField::Count), false)
{
    m_values.reserve(contacts.size());
    for (const PackedRow &row : contacts) {
        QStringList fields;
        fields.reserve(ContactField::Count);
        for (int f = 0; f < ContactField::Count; ++f)
            fields << row.cell(f).toString();
        m_values.push_back(std::move(fields));
    }
    for (int f = 0; f < ContactField::Count; ++f) {
        QStringList seen;
        for (const QStringList &fields : m_values) {
            const QString &text = fields[f];
            if (text.trimmed().isEmpty())
                continue;
            const QString same = sameness(f, text);
            if (!seen.contains(same)) {
                seen << same;
                m_choices[size_t(f)] << text;
            }
        }
    }
}

QString ContactMerge::sameness(int field, const QString &text) const
{
    if (isPhoneField(field)) {
        std::vector<QString> keys;
        m_phones.appendKeys(text, keys);
        if (!keys.empty()) {
            QStringList list(keys.begin(), keys.end());
            return list.join(u'\n');
        }
    } else if (field == ContactField::Email) {
        std::vector<QString> keys;
        appendEmailKeys(text, keys);
        if (!keys.empty()) {
            QStringList list(keys.begin(), keys.end());
            return list.join(u'\n');
        }
    }
    return u'=' + text.trimmed();
}

bool ContactMerge::textsDiffer(int field) const
{
    for (const QStringList &fields : m_values)
        if (fields[field] != m_values.front()[field])
            return true;
    return false;
}

bool ContactMerge::isConflictFree() const
{
    for (int f = 0; f < ContactField::Count; ++f)
        if (differs(f))
            return false;
    return true;
}

void ContactMerge::setChoice(int field, int index)
{
    if (index >= 0 && index < m_choices[size_t(field)].size())
        m_choice[size_t(field)] = index;
}

void ContactMerge::setKeepOthers(int field, bool keep)
{
    m_keepOthers[size_t(field)] = keep;
}

QStringList ContactMerge::resultFields() const
{
    QStringList out;
    out.reserve(ContactField::Count);
    QStringList kept; // the other values joined to the notes
    QStringList keptNotes;
    for (int f = 0; f < ContactField::Count; ++f) {
        const QStringList &choices = m_choices[size_t(f)];
        if (choices.isEmpty()) {
            out << m_values.front()[f]; // all empty (perhaps spaces): the first as it was
            continue;
        }
        const int chosen = m_choice[size_t(f)];
        out << choices[chosen];
        if (!m_keepOthers[size_t(f)])
            continue;
        for (int i = 0; i < choices.size(); ++i) {
            if (i == chosen)
                continue;
            if (f == ContactField::Notes)
                keptNotes << choices[i];
            else
                kept << contactFieldTitle(f) + u"："_s + choices[i];
        }
    }
    // The other notes follow the chosen ones, then the labelled values.
    keptNotes << kept;
    if (!keptNotes.isEmpty()) {
        QString &notes = out[ContactField::Notes];
        if (!notes.isEmpty())
            keptNotes.prepend(notes);
        notes = keptNotes.join(u"；"_s);
    }
    return out;
}

PackedRow ContactMerge::result() const
{
    PackedRowBuilder builder;
    for (const QString &field : resultFields())
        builder.append(field);
    return builder.take();
}
