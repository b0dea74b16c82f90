#include "files/format/CsvFormat.h"
#include "files/format/ContactTextWriters.h"

#include "platform/core/TextCodec.h"

#include <cstring>
#include <vector>

namespace {

// Writes straight into the reserved end of the text: no append per field.
class CsvOut
{
public:
    CsvOut(QString &out, qsizetype expected) : m_out(out), m_size(out.size())
    {
        m_out.resize(m_size + expected);
    }
    ~CsvOut() { m_out.truncate(m_size); }

    void reserve(qsizetype more)
    {
        if (m_size + more > m_out.size())
            m_out.resize(std::max(m_size + more, m_out.size() + m_out.size() / 2));
    }
    void put(char16_t c) { m_out.data()[m_size++] = QChar(c); }
    void put(QStringView text)
    {
        if (text.isEmpty())
            return;
        std::memcpy(m_out.data() + m_size, text.data(), size_t(text.size()) * sizeof(QChar));
        m_size += text.size();
    }

    // The cell in quotes, a quote inside it doubled.
    void putQuoted(QStringView text)
    {
        reserve(text.size() + 2);
        put(u'"');
        for (qsizetype from = 0;;) {
            const qsizetype quote = text.indexOf(u'"', from);
            if (quote < 0) {
                put(text.sliced(from));
                break;
            }
            reserve(text.size() - from + 2);
            put(text.sliced(from, quote + 1 - from));
            put(u'"');
            from = quote + 1;
        }
        put(u'"');
    }

private:
    QString &m_out;
    qsizetype m_size;
};

} // namespace

void appendCsv(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    // Two quotes and a delimiter per field; the row's storage size covers its
    // texts (and a little more), so quotes to double are the only growth left.
    qsizetype needed = 0;
    for (const PackedRow &row : rows)
        needed += row.storageSize() + 3 * qsizetype(fieldsPerRecord) + 1;
    CsvOut csv(out, needed);
    std::vector<QStringView> cells(size_t(std::max(fieldsPerRecord, 0)));
    for (const PackedRow &row : rows) {
        row.cells(cells.data(), fieldsPerRecord);
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0) {
                csv.reserve(1);
                csv.put(u',');
            }
            csv.putQuoted(cells[size_t(field)]);
        }
        csv.reserve(2);
        csv.put(u'\r');
        csv.put(u'\n');
    }
}

QString writeCsv(std::span<const PackedRow> rows, int fieldsPerRecord)
{
    QString out;
    appendCsv(out, rows, fieldsPerRecord);
    return out;
}

char *appendCsvBytes(char *out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    std::vector<QStringView> cells(size_t(std::max(fieldsPerRecord, 0)));
    for (const PackedRow &row : rows) {
        row.cells(cells.data(), fieldsPerRecord);
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0)
                *out++ = ',';
            *out++ = '"';
            out = appendContactBytes(out, cells[size_t(field)], true);
            *out++ = '"';
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}
