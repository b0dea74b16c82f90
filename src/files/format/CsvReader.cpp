#include "files/format/CsvFormat.h"

#include "platform/core/UnitScan.h"

namespace {

constexpr char16_t kDelimiters[] = {u',', u'\r', u'\n'};

bool isDelimiter(QChar c)
{
    return c == u',' || c == u'\r' || c == u'\n';
}

// Walks the text field by field, putting each field straight into the row
// being built.
class CsvFieldReader
{
public:
    enum Field { Read, Unclosed, Cut };

    // `last`: the text ends the file. Otherwise it is one piece of it, and a
    // field whose closing quote is not in the piece is left unread (Cut).
    CsvFieldReader(QStringView text, bool last) : m_text(text), m_last(last) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }

    // Reads one field and the delimiter after it into a new cell of `row`.
    // Unclosed when the text ends inside the field's quotes.
    Field readField(PackedRowBuilder &row)
    {
        while (!atEnd() && m_text[m_pos] == u' ')
            ++m_pos;
        if (!atEnd() && m_text[m_pos] == u'"') {
            const Field field = readQuoted(row);
            if (field == Cut)
                return Cut;
            skipDelimiter();
            return field;
        }
        readPlain(row);
        skipDelimiter();
        return Read;
    }

private:
    Field readQuoted(PackedRowBuilder &row)
    {
        const qsizetype opening = m_pos++;
        row.beginCell();
        for (;;) {
            const qsizetype quote = findUnit(m_text, m_pos, u'"');
            if (quote == m_text.size()) {
                if (!m_last) {
                    row.dropOpenCell();
                    m_pos = opening;
                    return Cut;
                }
                row.appendToCell(m_text.sliced(m_pos));
                row.endCell();
                m_pos = m_text.size();
                return Unclosed;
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
        return Read;
    }

    void readPlain(PackedRowBuilder &row)
    {
        const qsizetype start = m_pos;
        m_pos = findAnyUnit(m_text, m_pos, kDelimiters);
        qsizetype end = m_pos;
        while (end > start && m_text[end - 1] == u' ')
            --end;
        row.append(m_text.sliced(start, end - start));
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
    bool m_last;
    qsizetype m_pos = 0;
};

} // namespace

void readCsvPiece(QStringView text, int fieldsPerRecord, CsvCarry &carry, bool last,
                  ParsedRows &out)
{
    if (fieldsPerRecord < 1)
        return;
    carry.field.clear();
    CsvFieldReader reader(text, last);
    PackedRowBuilder &row = carry.record;
    for (;;) {
        if (reader.atEnd()) {
            // The end of the text is looked for between fields: at the start
            // of a record it ends the rows, inside one it cuts the record.
            if (last && row.cellCount() > 0) {
                while (row.cellCount() < fieldsPerRecord)
                    row.append({});
                out.rows.push_back(row.take());
                out.complete = false;
            }
            return;
        }
        const qsizetype fieldStart = reader.position();
        const CsvFieldReader::Field field = reader.readField(row);
        if (field == CsvFieldReader::Cut) {
            carry.field = text.sliced(fieldStart).toString();
            return;
        }
        if (field == CsvFieldReader::Unclosed || row.cellCount() == fieldsPerRecord) {
            while (row.cellCount() < fieldsPerRecord)
                row.append({});
            out.rows.push_back(row.take());
            if (field == CsvFieldReader::Unclosed) {
                out.complete = false;
                return;
            }
        }
    }
}

ParsedRows readCsv(QStringView text, int fieldsPerRecord)
{
    ParsedRows result;
    CsvCarry carry;
    readCsvPiece(text, fieldsPerRecord, carry, true, result);
    return result;
}
