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
    const Chunks chunks(rows.size(), kTransferRowsPerChunk);
    std::vector<QByteArray> parts(size_t(chunks.chunks) + 1);
    parts[0] = utf8WithBom(titles);
    forEachInWaves(
            chunks.chunks, threadsFor(rows.size(), 1),
            [&](qsizetype c) {
                QString out;
                for (size_t r = chunks.chunkBegin(c); r < chunks.chunkBegin(c + 1); ++r) {
                    for (int field = 0; field < ContactField::Count; ++field) {
                        if (field > 0)
                            out += u',';
                        appendField(out, rows[r].cell(field));
                    }
                    out += u"\r\n";
                }
                parts[size_t(c) + 1] = out.toUtf8();
            },
            [&](qsizetype done) { reportProgress(qint64(chunks.chunkBegin(done)), qint64(rows.size())); });
    return joinedBytes(parts);
}
