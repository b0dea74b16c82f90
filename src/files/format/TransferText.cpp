#include "files/format/TransferText.h"

#include "files/format/ContactFile.h"
#include "files/format/ReadSource.h"
#include "platform/core/AllocationPoints.h"
#include "platform/core/Parallel.h"
#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <new>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// QString::fromUtf8 drops a byte-order mark at the start, but here the bytes
// are one value, not a file: a cell that begins with U+FEFF keeps it.
QString valueFromUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The whole content of `source`, a large file in pieces at their offsets on
// every core, as a contact file is opened: one thread alone takes a few
// hundred milliseconds for the half gigabyte of a million cards. Throws
// FileChangedWhileRead when the file ends before its size; a failed read
// throws the source's FileError.
QByteArray readWhole(ReadSource &source)
{
    constexpr qint64 kPiece = 4 << 20;
    if (!source.readsAtOffsets()) {
        source.takeIntoMemory({});
        return QByteArray(source.memory(), source.size());
    }
    const qint64 size = source.size();
    allocationPoint();
    QByteArray bytes(size, Qt::Uninitialized);
    char *const out = bytes.data();
    if (size < 2 * kPiece || parallelThreads() <= 1) {
        source.readAt(out, 0, size);
        return bytes;
    }
    forEachInParallel(qsizetype((size + kPiece - 1) / kPiece), [&](qsizetype k) {
        const qint64 at = k * kPiece;
        source.readAt(out + at, at, std::min(size, at + kPiece) - at);
    });
    return bytes;
}

} // namespace

QByteArray readTransferFile(const QString &path)
{
    // The detail names the file and the system's reason, as the contact
    // file's reader and writer do.
    const auto failure = [&path](const QString &message, const QString &reason) {
        return ProgramError(ProgramError::FileError, message,
                            QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason);
    };
    const QFileInfo info(path);
    if (!info.exists())
        throw failure(QStringLiteral("文件不存在"), qt_error_string(ENOENT));
    if (!info.isFile())
        throw failure(QStringLiteral("不是普通文件"), qt_error_string(info.isDir() ? EISDIR : EINVAL));
    // A file written, truncated or grown while it is read is read once more,
    // then refused: its bytes could be a mix of two contents.
    const std::unique_ptr<ReadSource> source = ReadSource::openFile(path);
    for (int attempt = 0;; ++attempt) {
        source->beginRead();
        try {
            QByteArray bytes = readWhole(*source);
            if (source->unchangedSinceBegin())
                return bytes;
        } catch (const FileChangedWhileRead &) {
        }
        if (attempt > 0)
            source->fail(QStringLiteral("文件在读取时被修改"));
    }
}

namespace {

// Something a piece's maker ran out of memory for: not the file's failure,
// and reported as running out of memory, as where the bytes are made whole
// before the file is written.
struct PieceOutOfMemory
{};

// A transfer file written by `write`, its failures in the export's words.
template<typename Write>
void writeTransfer(const QString &path, Write write)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        throw ProgramError(ProgramError::FileError, QStringLiteral("不是普通文件"),
                           QDir::toNativeSeparators(path) + QLatin1Char('\n') + qt_error_string(EISDIR));
    try {
        write();
    } catch (const ProgramError &error) {
        throw ProgramError(ProgramError::FileError, QStringLiteral("写入文件出错（%1）").arg(error.message()),
                           error.detail());
    } catch (const PieceOutOfMemory &) {
        throw std::bad_alloc();
    }
}

} // namespace

void writeTransferFile(const QString &path, const QByteArray &bytes)
{
    writeTransfer(path, [&] { writeFileBytes(path, bytes); });
}

void writeTransferPieces(const QString &path, qsizetype pieceCount, int threads,
                         const std::function<void(qsizetype, QByteArray &)> &fillPiece)
{
    writeTransfer(path, [&] {
        writeFilePieces(path, pieceCount, threads, [&](qsizetype i, QByteArray &buffer) {
            try {
                fillPiece(i, buffer);
            } catch (const std::bad_alloc &) {
                throw PieceOutOfMemory();
            }
        });
    });
}

QString decodeCharset(QByteArrayView bytes, QByteArrayView charset)
{
    // The name nearly every value of a vCard import comes with.
    if (charset == "UTF-8")
        return valueFromUtf8(bytes);
    QByteArray name = charset.toByteArray().trimmed().toUpper();
    if (name == "GBK" || name == "GB2312" || name == "CP936" || name == "GB_2312-80")
        name = "GB18030";
    // Most values are plain ASCII or UTF-8; those need no decoder of their own.
    if (name == "UTF-8" || name == "UTF8")
        return valueFromUtf8(bytes);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (isUtf8(bytes))
        return valueFromUtf8(bytes);
    QStringDecoder gb("GB18030");
    return gb.isValid() ? QString(gb.decode(bytes)) : QString::fromLatin1(bytes);
}

QByteArray utf8WithBom(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray joinedBytes(const std::vector<QByteArray> &parts)
{
    std::vector<qsizetype> at(parts.size() + 1, 0);
    for (size_t p = 0; p < parts.size(); ++p)
        at[p + 1] = at[p] + parts[p].size();
    QByteArray all(at.back(), Qt::Uninitialized);
    // Hundreds of megabytes of an export: copied (and their pages first
    // touched) on every core.
    char *const out = all.data();
    forEachInParallel(qsizetype(parts.size()), [&](qsizetype p) {
        std::memcpy(out + at[size_t(p)], parts[size_t(p)].constData(), size_t(parts[size_t(p)].size()));
    });
    return all;
}

std::vector<PackedRow> joinedRows(std::vector<std::vector<PackedRow>> parts)
{
    size_t count = 0;
    for (const std::vector<PackedRow> &part : parts)
        count += part.size();
    std::vector<PackedRow> rows;
    rows.reserve(count);
    for (std::vector<PackedRow> &part : parts)
        rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return rows;
}
