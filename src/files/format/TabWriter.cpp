#include "files/format/TabFormat.h"

void appendTab(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    if (rows.empty())
        return;

    qsizetype needed = 2;
    for (const PackedRow &row : rows)
        needed += row.storageSize() + qsizetype(fieldsPerRecord);
    out.reserve(out.size() + needed);

    bool firstRow = true;
    for (const PackedRow &row : rows) {
        if (!firstRow)
            out.append(u'\r');
        firstRow = false;
        for (int field = 0; field < fieldsPerRecord; ++field) {
            if (field > 0)
                out.append(u'\t');
            out.append(row.cell(field));
        }
    }
    out.append(u"\r\n");
}

QString writeTab(std::span<const PackedRow> rows, int fieldsPerRecord)
{
    QString out;
    appendTab(out, rows, fieldsPerRecord);
    return out;
}
