#include "files/format/CsvFormat.h"

namespace {

void appendDoublingQuotes(QString &out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype quote; (quote = text.indexOf(u'"', from)) >= 0; from = quote + 1) {
        out.append(text.sliced(from, quote + 1 - from));
        out.append(u'"');
    }
    out.append(text.sliced(from));
}

} // namespace

void appendCsv(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    // Two quotes and a delimiter per field; the row's storage size covers its
    // texts (and a little more), so quotes to double are the only growth left.
    qsizetype needed = 0;
    for (const PackedRow &row : rows)
        needed += row.storageSize() + 3 * qsizetype(fieldsPerRecord) + 1;
    out.reserve(out.size() + needed);

    for (const PackedRow &row : rows) {
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0)
                out.append(u',');
            out.append(u'"');
            appendDoublingQuotes(out, row.cell(field));
            out.append(u'"');
        }
        out.append(u"\r\n");
    }
}

QString writeCsv(std::span<const PackedRow> rows, int fieldsPerRecord)
{
    QString out;
    appendCsv(out, rows, fieldsPerRecord);
    return out;
}
