#include "files/format/CsvFormat.h"

namespace {

bool isDelimiter(QChar c)
{
    return c == u',' || c == u'\r' || c == u'\n';
}

// Walks the text field by field, putting each field straight into the row
// being built.
class CsvFieldReader
{
public:
    explicit CsvFieldReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    // Reads one field and the delimiter after it into a new cell of `row`.
    // False when the text ends inside the field's quotes.
    bool readField(PackedRowBuilder &row)
    {
        while (!atEnd() && m_text[m_pos] == u' ')
            ++m_pos;
        const bool closed = (!atEnd() && m_text[m_pos] == u'"') ? readQuoted(row) : readPlain(row);
        skipDelimiter();
        return closed;
    }

private:
    bool readQuoted(PackedRowBuilder &row)
    {
        ++m_pos;
        row.beginCell();
        for (;;) {
            const qsizetype quote = m_text.indexOf(u'"', m_pos);
            if (quote < 0) {
                row.appendToCell(m_text.sliced(m_pos));
                row.endCell();
                m_pos = m_text.size();
                return false;
            }
            row.appendToCell(m_text.sliced(m_pos, quote - m_pos));
            m_pos = quote + 1;
            if (atEnd() || m_text[m_pos] != u'"')
                break;
            row.appendToCell(QChar(u'"'));
            ++m_pos;
        }
        row.endCell();
        // Text after the closing quote belongs to no field.
        while (!atEnd() && !isDelimiter(m_text[m_pos]))
            ++m_pos;
        return true;
    }

    bool readPlain(PackedRowBuilder &row)
    {
        const qsizetype start = m_pos;
        while (!atEnd() && !isDelimiter(m_text[m_pos]))
            ++m_pos;
        qsizetype end = m_pos;
        while (end > start && m_text[end - 1] == u' ')
            --end;
        row.append(m_text.sliced(start, end - start));
        return true;
    }

    void skipDelimiter()
    {
        if (atEnd())
            return;
        const QChar c = m_text[m_pos++];
        if (c == u'\r' && !atEnd() && m_text[m_pos] == u'\n')
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

ParsedRows readCsv(QStringView text, int fieldsPerRecord)
{
    ParsedRows result;
    if (fieldsPerRecord < 1)
        return result;

    CsvFieldReader reader(text);
    PackedRowBuilder row;
    while (!reader.atEnd()) {
        bool recordComplete = true;
        for (int field = 0; field < fieldsPerRecord && recordComplete; ++field) {
            recordComplete = (field == 0 || !reader.atEnd()) && reader.readField(row);
        }
        while (row.cellCount() < fieldsPerRecord)
            row.append({});
        result.rows.push_back(row.take());
        if (!recordComplete) {
            result.complete = false;
            break;
        }
    }
    return result;
}
