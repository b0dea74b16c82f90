#include "files/format/TabFormat.h"
#include "files/format/ContactTextWriters.h"

#include "platform/core/TextCodec.h"

#include <cstring>
#include <vector>

void appendTab(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    if (rows.empty())
        return;

    // A Tab or CR per field and the closing CR LF: the row's storage size
    // covers its texts, so the text is written straight into place.
    qsizetype needed = 2;
    for (const PackedRow &row : rows)
        needed += row.storageSize() + qsizetype(fieldsPerRecord);
    qsizetype size = out.size();
    out.resize(size + needed);
    QChar *dest = out.data();
    auto put = [&](QStringView text) {
        if (text.isEmpty())
            return;
        std::memcpy(dest + size, text.data(), size_t(text.size()) * sizeof(QChar));
        size += text.size();
    };

    std::vector<QStringView> cells(size_t(std::max(fieldsPerRecord, 0)));
    bool firstRow = true;
    for (const PackedRow &row : rows) {
        if (!firstRow)
            dest[size++] = u'\r';
        firstRow = false;
        row.cells(cells.data(), fieldsPerRecord);
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0)
                dest[size++] = u'\t';
            put(cells[size_t(field)]);
        }
    }
    dest[size++] = u'\r';
    dest[size++] = u'\n';
    out.truncate(size);
}

QString writeTab(std::span<const PackedRow> rows, int fieldsPerRecord)
{
    QString out;
    appendTab(out, rows, fieldsPerRecord);
    return out;
}

char *appendTabBytes(char *out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    if (rows.empty())
        return out;
    std::vector<QStringView> cells(size_t(std::max(fieldsPerRecord, 0)));
    bool firstRow = true;
    for (const PackedRow &row : rows) {
        if (!firstRow)
            *out++ = '\r';
        firstRow = false;
        row.cells(cells.data(), fieldsPerRecord);
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0)
                *out++ = '\t';
            out = appendContactBytes(out, cells[size_t(field)]);
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}
