#include "files/format/HeaderCsvFormat.h"

#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"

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
    QString titles;
    for (int field = 0; field < ContactField::Count; ++field) {
        if (field > 0)
            titles += u',';
        appendField(titles, contactFieldTitle(field));
    }
    titles += u"\r\n";
    // Rows in chunks on every core, each chunk's text in UTF-8 on its own:
    // no character spans two rows, so the chunks join exactly.
    std::vector<QByteArray> parts(rows.size() / kTransferRowsPerChunk + 2); // the titles, room for every chunk
    parts[0] = utf8WithBom(titles);
    const qsizetype chunks = forEachChunk(rows.size(), kTransferRowsPerChunk, [&](qsizetype c, size_t begin, size_t end) {
        QString out;
        for (size_t r = begin; r < end; ++r) {
            for (int field = 0; field < ContactField::Count; ++field) {
                if (field > 0)
                    out += u',';
                appendField(out, rows[r].cell(field));
            }
            out += u"\r\n";
        }
        parts[size_t(c) + 1] = out.toUtf8();
    });
    parts.resize(size_t(chunks) + 1);
    return joinedBytes(parts);
}
