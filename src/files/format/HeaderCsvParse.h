#pragma once

#include "platform/core/UnitScan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <span>
#include <vector>

// The RFC 4180 reading of a header-row CSV text (HeaderCsvFormat.h), a piece
// at a time: a quoted field may hold separators, line breaks and doubled
// quotes; a quote opens a field only while the field holds no text yet
// (after a closing quote, and inside an unquoted field, it is text); CR LF,
// LF or CR end a record; records whose fields are all empty are skipped.
//
// A piece of the text is read on from what the piece before left unfinished
// (HeaderCsvCarry), so pieces read one after another give exactly the
// records of the whole text read at once. The fields are handed on as views,
// into the text where a field is one run of it, else into the parser's own
// strings: most fields cost no allocation.

// What a piece leaves unfinished for the next one.
struct HeaderCsvCarry
{
    QStringList fields;  // the fields of the record begun, before the open one
    QString field;       // the text of the field begun
    bool quoted = false; // inside that field's quotes
    int line = 1;        // the line the next piece starts on
    int quoteLine = 0;   // the line the open quote opened on

    // A piece that starts with an empty carry starts a record.
    bool isEmpty() const { return fields.isEmpty() && field.isEmpty() && !quoted; }
};

class HeaderCsvParser
{
public:
    explicit HeaderCsvParser(QChar separator) : m_separator(separator.unicode()) {}

    // Reads `text` on from `carry`, calling onRecord(fields, end) for every
    // record that holds text (`fields` a span of QStringView, valid during the
    // call; `end` the position in `text` just after the record). onRecord
    // returns false to stop the reading there (`carry` then holds nothing of
    // use). With `last` the text ends the file and a record begun ends with
    // it. Leaves in `carry` what the text did not finish; returns false when
    // `last` comes inside quotes (carry.quoteLine tells where they opened).
    template<typename OnRecord>
    bool parse(QStringView text, HeaderCsvCarry &carry, bool last, OnRecord &&onRecord);

private:
    struct Field
    {
        bool owned = false;  // the text is in m_current
        qsizetype begin = 0; // else text[begin, end)
        qsizetype end = 0;
    };

    qsizetype length(const Field &field) const { return field.owned ? m_current.size() : field.end - field.begin; }

    void appendRun(QStringView text, Field &field, qsizetype begin, qsizetype end)
    {
        if (begin == end)
            return;
        if (!field.owned && field.begin == field.end) {
            field.begin = begin;
            field.end = end;
        } else if (!field.owned && field.end == begin) {
            field.end = end;
        } else {
            if (!field.owned) {
                m_current.resize(0);
                m_current.append(text.sliced(field.begin, field.end - field.begin));
                field.owned = true;
            }
            m_current.append(text.sliced(begin, end - begin));
        }
    }

    // Field m_count of the record as it ends.
    void endField(QStringView text, Field &field)
    {
        if (m_views.size() <= size_t(m_count)) {
            m_views.resize(size_t(m_count) + 1);
            m_owned.resize(size_t(m_count) + 1);
        }
        if (field.owned) {
            m_owned[size_t(m_count)].swap(m_current);
            m_views[size_t(m_count)] = m_owned[size_t(m_count)];
        } else {
            m_views[size_t(m_count)] = text.sliced(field.begin, field.end - field.begin);
        }
        ++m_count;
        field = Field();
    }

    bool isBlank(qsizetype count) const
    {
        return std::all_of(m_views.begin(), m_views.begin() + count, [](QStringView f) { return f.isEmpty(); });
    }

    // What is left unfinished goes to the carry by moving the parser's own
    // strings, never by copying them: a field that runs on over many pieces
    // (a quote never closed) costs its length once, not once a piece.
    void keep(QStringView text, const Field &field, HeaderCsvCarry &carry)
    {
        for (qsizetype i = 0; i < m_count; ++i) {
            const QStringView view = m_views[size_t(i)];
            QString &owned = m_owned[size_t(i)];
            if (!view.isEmpty() && view.data() == owned.constData() && view.size() == owned.size())
                carry.fields << std::move(owned);
            else
                carry.fields << view.toString();
        }
        carry.field = field.owned ? std::move(m_current)
                                  : text.sliced(field.begin, field.end - field.begin).toString();
    }

    const char16_t m_separator;
    std::vector<QStringView> m_views; // the fields of the record, m_count of them
    std::vector<QString> m_owned;     // the texts of those that are not one run
    qsizetype m_count = 0;
    QString m_current; // the field begun, when it is not one run
};

template<typename OnRecord>
bool HeaderCsvParser::parse(QStringView text, HeaderCsvCarry &carry, bool last, OnRecord &&onRecord)
{
    const char16_t plainStops[] = {m_separator, u'\r', u'\n', u'"'};
    const qsizetype n = text.size();
    m_count = 0;
    Field field;
    // What the piece before left: its fields as owned texts.
    for (QString &before : carry.fields) {
        m_current = std::move(before);
        Field owned{true};
        endField(text, owned);
    }
    if (!carry.field.isEmpty()) {
        m_current = std::move(carry.field);
        field.owned = true;
    }
    bool quoted = carry.quoted;
    int line = carry.line;
    int quoteLine = carry.quoteLine;
    carry = HeaderCsvCarry();
    qsizetype i = 0;
    for (;;) {
        if (quoted) {
            while (i < n) {
                const qsizetype quote = findUnit(text, i, u'"');
                line += int(std::count(text.begin() + i, text.begin() + quote, u'\n'));
                appendRun(text, field, i, quote);
                i = quote;
                if (i == n)
                    break;
                if (i + 1 < n && text[i + 1] == u'"') {
                    appendRun(text, field, i, i + 1); // one quote of the two
                    i += 2;
                    continue;
                }
                ++i;
                quoted = false;
                break;
            }
            if (quoted) {
                if (last) {
                    carry.quoteLine = quoteLine;
                    return false;
                }
                keep(text, field, carry);
                carry.quoted = true;
                carry.line = line;
                carry.quoteLine = quoteLine;
                return true;
            }
            continue; // whatever follows up to the separator is kept as text
        }
        if (i >= n)
            break;
        const char16_t c = text[i].unicode();
        if (c == u'"' && length(field) == 0) {
            quoted = true;
            quoteLine = line;
            ++i;
        } else if (c == m_separator) {
            endField(text, field);
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
            ++line;
            endField(text, field);
            const qsizetype count = m_count;
            const bool blank = isBlank(count);
            m_count = 0;
            if (!blank && !onRecord(std::span<const QStringView>(m_views.data(), size_t(count)), i))
                return true;
        } else {
            // A quote inside a field that has begun is text like any other.
            const qsizetype end = findAnyUnit(text, i + 1, plainStops);
            appendRun(text, field, i, end);
            i = end;
        }
    }
    if (last) {
        if (length(field) > 0 || m_count > 0) {
            endField(text, field);
            const qsizetype count = m_count;
            m_count = 0;
            if (!isBlank(count))
                onRecord(std::span<const QStringView>(m_views.data(), size_t(count)), n);
        }
    } else if (length(field) > 0 || m_count > 0) {
        keep(text, field, carry);
    }
    carry.line = line;
    return true;
}
