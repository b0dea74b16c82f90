#include "files/format/HeaderCsvFormat.h"

#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"

namespace {

void appendField(QString &out, QStringView field)
{
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n')
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    for (QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

} // namespace

QByteArray writeHeaderCsv(std::span<const PackedRow> rows)
{
    QString out;
    for (int field = 0; field < ContactField::Count; ++field) {
        if (field > 0)
            out += u',';
        appendField(out, contactFieldTitle(field));
    }
    out += u"\r\n";
    for (const PackedRow &row : rows) {
        for (int field = 0; field < ContactField::Count; ++field) {
            if (field > 0)
                out += u',';
            appendField(out, row.cell(field));
        }
        out += u"\r\n";
    }
    return utf8WithBom(out);
}
