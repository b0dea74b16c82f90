#include "files/format/ContactFile.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <deque>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Text units per piece of a save: small enough that a few pieces per thread
// in flight cost little memory, large enough that a piece is worth a thread.
constexpr qsizetype kPieceUnits = qsizetype(1) << 20;
// The most one read from the file asks for.
constexpr qsizetype kMaxReadBytes = qsizetype(64) << 20;

ContactFileSteps &steps()
{
    static ContactFileSteps current;
    return current;
}

[[noreturn]] void fileError(const QString &message)
{
    throw ProgramError(ProgramError::FileError, message);
}

// Runs one file job; running out of memory or threads is a failure of the job.
template<typename Job>
auto asFileJob(Job job)
{
    try {
        return job();
    } catch (const std::bad_alloc &) {
        fileError(QStringLiteral("out of memory"));
    } catch (const std::system_error &error) {
        fileError(QString::fromLocal8Bit(error.what()));
    }
}

// A file or folder that nobody may write to is read-only for us too, even for
// a user (root) whom the system would let through.
bool isReadOnly(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & kAnyWrite);
}

// The file a save really replaces: the end of a chain of symbolic links, or
// `path` itself. A chain that never ends (a loop) is refused.
QString replacedFile(const QString &path)
{
    QFileInfo info(path);
    for (int hop = 0; info.isSymLink(); ++hop) {
        if (hop == 40)
            fileError(path);
        info = QFileInfo(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// The path to hand QSaveFile, once the target and its folder have been judged.
QString checkedTarget(const QString &path)
{
    const QString real = replacedFile(path);
    const QFileInfo target(real);
    if (target.exists() && (!target.isFile() || isReadOnly(target)))
        fileError(path);
    if (isReadOnly(QFileInfo(target.absolutePath())))
        fileError(path);
    return real;
}

// One piece of text in bytes, checked: every UTF-16 unit takes one to four
// bytes, so anything else is a converter that failed.
QByteArray encodedPiece(QStringView text)
{
    const ContactFileSteps &current = steps();
    QByteArray bytes = current.encodePiece ? current.encodePiece(text) : encodeContactPiece(text);
    if (bytes.size() < text.size() || bytes.size() > 4 * text.size())
        fileError(QStringLiteral("text conversion failed"));
    return bytes;
}

// Writes pieceBytes(0), pieceBytes(1), ... in order to `path`. The pieces are
// made on worker threads, up to one per processor ahead of the one being
// written; the first failure anywhere ends the save before the commit, and the
// QSaveFile then drops its temporary file.
void writePieces(const QString &path, qsizetype pieceCount,
                 const std::function<QByteArray(qsizetype)> &pieceBytes)
{
    const QString target = checkedTarget(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fileError(file.errorString());

    const size_t ahead = std::max(2u, std::thread::hardware_concurrency());
    std::deque<std::future<QByteArray>> inFlight;
    qsizetype next = 0;
    auto launchNext = [&] {
        inFlight.push_back(std::async(std::launch::async, pieceBytes, next));
        ++next;
    };
    while (next < pieceCount && inFlight.size() < ahead)
        launchNext();
    while (!inFlight.empty()) {
        const QByteArray bytes = inFlight.front().get();
        inFlight.pop_front();
        if (next < pieceCount)
            launchNext();
        if (file.write(bytes) != bytes.size())
            fileError(file.errorString());
        reportProgress(next - qsizetype(inFlight.size()), pieceCount);
    }
    if (!file.commit())
        fileError(file.errorString());
}

// The rows cut into pieces of about kPieceUnits units of text: [begin, end).
std::vector<std::pair<size_t, size_t>> rowPieces(std::span<const PackedRow> rows, int fieldsPerRecord)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t begin = 0;
    qsizetype units = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        units += rows[i].storageSize() + 3 * qsizetype(fieldsPerRecord) + 2;
        if (units >= kPieceUnits) {
            pieces.emplace_back(begin, i + 1);
            begin = i + 1;
            units = 0;
        }
    }
    if (begin < rows.size())
        pieces.emplace_back(begin, rows.size());
    return pieces;
}

QByteArray readAllBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fileError(file.errorString());
    QByteArray bytes;
    if (file.isSequential() || file.size() == 0) {
        bytes = file.readAll();
    } else {
        bytes.resize(file.size());
        qsizetype have = 0;
        while (have < bytes.size()) {
            const qint64 got = file.read(bytes.data() + have, std::min(kMaxReadBytes, bytes.size() - have));
            if (got < 0)
                fileError(file.errorString());
            if (got == 0)
                break;
            have += got;
        }
        bytes.truncate(have);
        bytes += file.readAll(); // whatever the file grew by while it was read
    }
    if (file.error() != QFileDevice::NoError)
        fileError(file.errorString());
    return bytes;
}

} // namespace

void setContactFileStepsForTesting(ContactFileSteps replacement)
{
    steps() = std::move(replacement);
}

QString readContactText(const QString &path)
{
    return asFileJob([&] {
        QByteArray bytes = readAllBytes(path);
        const ContactFileSteps &current = steps();
        QString text = current.decodeFile ? current.decodeFile(bytes) : decodeContactFile(bytes);
        // Every character takes at most four bytes (a mark at most three), so
        // anything shorter is a decoder that failed.
        if (text.size() * 4 < bytes.size() - 3)
            fileError(QStringLiteral("text conversion failed"));
        return text;
    });
}

void writeContactText(const QString &path, QStringView text)
{
    asFileJob([&] {
        std::vector<qsizetype> cuts{0};
        while (cuts.back() < text.size())
            cuts.push_back(contactTextCut(text, cuts.back() + kPieceUnits));
        writePieces(path, qsizetype(cuts.size()) - 1, [&](qsizetype i) {
            return encodedPiece(text.sliced(cuts[i], cuts[i + 1] - cuts[i]));
        });
    });
}

ParsedRows readTabFile(const QString &path, int fieldsPerRecord)
{
    const QString text = readContactText(path);
    return asFileJob([&] { return readTab(text, fieldsPerRecord); });
}

ParsedRows readCsvFile(const QString &path, int fieldsPerRecord)
{
    const QString text = readContactText(path);
    return asFileJob([&] { return readCsv(text, fieldsPerRecord); });
}

void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    asFileJob([&] {
        const auto pieces = rowPieces(rows, fieldsPerRecord);
        writePieces(path, qsizetype(pieces.size()), [&](qsizetype i) {
            const auto [begin, end] = pieces[size_t(i)];
            QString text;
            appendTab(text, rows.subspan(begin, end - begin), fieldsPerRecord);
            // Each piece ends with the CR LF of a whole file; before the next
            // piece only its CR stays, the one between two records.
            if (size_t(i) + 1 < pieces.size())
                text.chop(1);
            return encodedPiece(text);
        });
    });
}

void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    asFileJob([&] {
        const auto pieces = rowPieces(rows, fieldsPerRecord);
        writePieces(path, qsizetype(pieces.size()), [&](qsizetype i) {
            const auto [begin, end] = pieces[size_t(i)];
            QString text;
            appendCsv(text, rows.subspan(begin, end - begin), fieldsPerRecord);
            return encodedPiece(text);
        });
    });
}
