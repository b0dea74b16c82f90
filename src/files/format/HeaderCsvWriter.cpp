#include "files/format/HeaderCsvFormat.h"

#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "platform/core/Parallel.h"
#include "platform/core/Progress.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

// The text goes straight to UTF-8 bytes, rows in chunks on every core, and
// the chunks are then copied into the file's bytes in parallel too: no
// UTF-16 text of the whole is ever made.

namespace {

bool needsQuotes(QStringView field)
{
    for (QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return !field.isEmpty() && (field.front().isSpace() || field.back().isSpace());
}

// The UTF-8 bytes of `text` at `out`, each quote doubled when `doubleQuotes`;
// null when the text holds a surrogate without its pair (the caller then
// takes Qt's encoder, whose reading of it the file has always had).
char *appendUtf8(char *out, QStringView text, bool doubleQuotes)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (u == u'"' && doubleQuotes)
                *out++ = '"';
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            if (u > 0xDBFF || p == end || *p < 0xDC00 || *p > 0xDFFF)
                return nullptr;
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char *appendField(char *out, QStringView field)
{
    const bool quoted = needsQuotes(field);
    if (quoted)
        *out++ = '"';
    char *const start = out;
    out = appendUtf8(out, field, quoted);
    if (!out) {
        QString text = field.toString();
        if (quoted)
            text.replace(u'"', QStringLiteral("\"\""));
        const QByteArray bytes = text.toUtf8();
        std::memcpy(start, bytes.constData(), size_t(bytes.size()));
        out = start + bytes.size();
    }
    if (quoted)
        *out++ = '"';
    return out;
}

// Room for one row: three bytes a unit at most (a doubled quote takes two),
// the quotes of every field, the commas and the line end.
qsizetype roomFor(const PackedRow &row)
{
    return 3 * row.textSize() + 3 * ContactField::Count + 2;
}

void formatInto(QByteArray &bytes, std::span<const PackedRow> rows, QByteArrayView before = {});

// The bytes of `rows`, one after another.
QByteArray formatted(std::span<const PackedRow> rows)
{
    QByteArray bytes;
    formatInto(bytes, rows);
    return bytes;
}

// The same into `bytes`, whose memory is kept where it is large enough.
void formatInto(QByteArray &bytes, std::span<const PackedRow> rows, QByteArrayView before)
{
    qsizetype room = before.size();
    for (const PackedRow &row : rows)
        room += roomFor(row);
    if (bytes.capacity() < room || bytes.isDetached() == false)
        bytes = QByteArray(room, Qt::Uninitialized);
    else
        bytes.resize(room);
    char *out = bytes.data();
    if (!before.isEmpty()) {
        std::memcpy(out, before.data(), size_t(before.size()));
        out += before.size();
    }
    QStringView cells[ContactField::Count];
    for (const PackedRow &row : rows) {
        row.cells(cells, ContactField::Count);
        for (int field = 0; field < ContactField::Count; ++field) {
            if (field > 0)
                *out++ = ',';
            out = appendField(out, cells[field]);
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.data());
}

// The parts one after the other, copied on every core; each part is let go
// of by the thread that copied it (giving back a few hundred buffers took a
// tenth of an export on one thread).
QByteArray joinedInParallel(std::vector<QByteArray> &parts)
{
    std::vector<qsizetype> at(parts.size() + 1, 0);
    for (size_t i = 0; i < parts.size(); ++i)
        at[i + 1] = at[i] + parts[i].size();
    QByteArray all(at.back(), Qt::Uninitialized);
    char *const out = all.data();
    forEachInParallel(qsizetype(parts.size()), [&](qsizetype i) {
        QByteArray part = std::move(parts[size_t(i)]);
        std::memcpy(out + at[size_t(i)], part.constData(), size_t(part.size()));
    });
    return all;
}

// The byte-order mark and the title row.
QByteArray titleBytes()
{
    QByteArray titles("\xEF\xBB\xBF");
    {
        QByteArray line(3 * 64 * ContactField::Count, Qt::Uninitialized);
        char *out = line.data();
        for (int field = 0; field < ContactField::Count; ++field) {
            if (field > 0)
                *out++ = ',';
            out = appendField(out, contactFieldTitle(field));
        }
        *out++ = '\r';
        *out++ = '\n';
        line.truncate(out - line.data());
        titles += line;
    }
    return titles;
}

} // namespace

QByteArray writeHeaderCsv(std::span<const PackedRow> rows, const HeaderCsvWriteOptions &options)
{
    const QByteArray titles = titleBytes();
    // Rows in chunks on every core, each chunk's bytes on their own: no
    // character spans two rows, so the chunks join exactly.
    const size_t perChunk = options.rowsPerChunk > 0 ? options.rowsPerChunk : kTransferRowsPerChunk;
    const size_t chunks = (rows.size() + perChunk - 1) / perChunk;
    std::vector<QByteArray> parts(chunks + 1); // the titles, then every chunk
    parts[0] = titles;
    std::atomic<size_t> next{0};
    std::atomic<size_t> rowsDone{0};
    const std::thread::id caller = std::this_thread::get_id();
    const auto formatOn = [&](qsizetype) {
        for (size_t c = next++; c < chunks; c = next++) {
            const size_t begin = c * perChunk;
            const size_t end = std::min(rows.size(), begin + perChunk);
            parts[c + 1] = formatted(rows.subspan(begin, end - begin));
            const size_t done = rowsDone += end - begin;
            if (std::this_thread::get_id() == caller)
                reportProgress(qint64(done), qint64(rows.size()));
        }
    };
    const int threads = options.threads > 0 ? options.threads : parallelThreads();
    const qsizetype loops = qsizetype(std::min<size_t>(size_t(threads), chunks));
    if (loops <= 1)
        formatOn(0);
    else
        forEachInParallel(loops, formatOn);
    reportProgress(qint64(rows.size()), qint64(rows.size()));
    return joinedInParallel(parts);
}

void writeHeaderCsvFile(const QString &path, std::span<const PackedRow> rows, const HeaderCsvWriteOptions &options)
{
    const size_t perChunk = options.rowsPerChunk > 0 ? options.rowsPerChunk : kTransferRowsPerChunk;
    const size_t chunks = std::max<size_t>(1, (rows.size() + perChunk - 1) / perChunk);
    const QByteArray titles = titleBytes();
    writeTransferPieces(path, qsizetype(chunks), options.threads, [&](qsizetype k, QByteArray &buffer) {
        const size_t begin = size_t(k) * perChunk;
        const size_t end = std::min(rows.size(), begin + perChunk);
        formatInto(buffer, rows.subspan(begin, end - begin), k == 0 ? QByteArrayView(titles) : QByteArrayView());
    });
}
