#include "files/format/ContactFile.h"

#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "files/format/FileReplacement.h"
#include "files/format/TabFormat.h"
#include "platform/core/Parallel.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QDir>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

// A save formats and encodes the rows in pieces of bounded size on several
// threads, a few pieces ahead of the one being written, and checks every
// piece's bytes before they go to the file; the whole file is never held.

namespace {

// Text units per piece of a save: small enough that a few pieces per thread
// in flight cost little memory, and that the first round of pieces (made all
// at once, into fresh memory) keeps the writer busy; large enough that a
// piece is worth a thread.
constexpr qsizetype kPieceUnits = qsizetype(256) << 10;
// Lists of at least this many rows are cut into pieces on several threads.
constexpr size_t kParallelCutRows = 16384;
// Units of the first piece, which the file waits for.
constexpr qsizetype kFirstPieceUnits = qsizetype(64) << 10;
// The most one write call is handed, likewise.
constexpr qsizetype kMaxWriteBytes = qsizetype(64) << 20;
// Bytes written as they are (writeFileBytes) between two progress reports.
constexpr qsizetype kBytesPerReport = std::min(kMaxWriteBytes, qsizetype(8) << 20);
// Bytes written to a save's file that are handed to the disk together, while
// later pieces are still being made and written.
constexpr qint64 kWritebackBytes = qint64(1) << 20;
// What is handed to the disk ends on a multiple of this, a whole number of
// pages: a page on its way to the disk that the next write still has to fill
// would hold that write up until the disk is done with it.
constexpr qint64 kWritebackAlign = qint64(64) << 10;

// The piece sizes and threads of one save.
struct SaveShape
{
    qsizetype pieceUnits = kPieceUnits;
    qsizetype firstPieceUnits = kFirstPieceUnits;
    size_t parallelCutRows = kParallelCutRows; // measured on several threads from here
    int threads = 0; // 0: every thread of the engine

    explicit SaveShape(const ContactWriteOptions &options) : threads(std::max(0, options.threads))
    {
        if (options.pieceUnits > 0) {
            pieceUnits = options.pieceUnits;
            firstPieceUnits = std::max<qsizetype>(1, std::min(kFirstPieceUnits, pieceUnits / 4));
            parallelCutRows = std::max<size_t>(2, size_t(double(kParallelCutRows) * double(pieceUnits) / double(kPieceUnits)));
        }
    }
};

const ContactFileSteps &steps()
{
    return contactFileSteps();
}

[[noreturn]] void fileError(const QString &message)
{
    throw ProgramError(ProgramError::FileError, message);
}

// Runs one file job on `path`; running out of memory or threads is a failure
// of the job. Every failure leaves with the path and its reason as detail.
template<typename Job>
auto asFileJob(const QString &path, Job job)
{
    const auto withPath = [&path](const QString &reason) {
        return ProgramError(ProgramError::FileError, reason,
                            QDir::toNativeSeparators(path) + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
    };
    try {
        return job();
    } catch (const ProgramError &error) {
        if (!error.detail().isEmpty())
            throw;
        throw withPath(error.message());
    } catch (const std::bad_alloc &) {
        throw withPath(QStringLiteral("out of memory"));
    } catch (const std::system_error &error) {
        throw withPath(QString::fromLocal8Bit(error.what()));
    }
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

// Writes the bytes of pieces 0, 1, ... in order to `path`; fillPiece(i,
// buffer) puts piece i's bytes into `buffer` (any size, any old contents: the
// buffer of a piece already written, so that later pieces reuse pages already
// mapped). A fixed set of worker threads, one per processor, makes the pieces,
// at most one per thread ahead of the one being written, and between pieces
// hands what has been written to the disk; the first failure anywhere ends the
// save before the commit, and the QSaveFile then drops its temporary file.
void writePieces(const QString &path, qsizetype pieceCount, int threads,
                 const std::function<void(qsizetype, QByteArray &)> &fillPiece)
{
    const QString target = checkedSaveTarget(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fileError(file.errorString());

    const qsizetype ahead = threads > 0 ? std::max(2, threads) : std::max(2, parallelThreads());
    // Piece i goes to slot i % ahead, free again once piece i - ahead is written.
    struct Slot
    {
        QByteArray bytes;
        std::exception_ptr error;
        bool ready = false;
    };
    std::vector<Slot> slots(static_cast<size_t>(ahead));
    std::mutex lock;
    std::condition_variable pieceMade; // the writer waits on it
    std::condition_variable slotFreed; // the workers wait on it
    qsizetype claimed = 0;
    qsizetype written = 0;
    bool stopping = false;

    // Makes piece i into its slot and tells the writer.
    auto make = [&](qsizetype i) {
        Slot &slot = slots[size_t(i % ahead)];
        std::exception_ptr error;
        try {
            fillPiece(i, slot.bytes);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard held(lock);
            slot.error = error;
            slot.ready = true;
            if (error)
                stopping = true; // nothing more is made for a save that fails
        }
        pieceMade.notify_one();
        if (error)
            slotFreed.notify_all();
    };
    auto work = [&] {
        for (;;) {
            qsizetype i;
            {
                std::unique_lock held(lock);
                slotFreed.wait(held, [&] { return stopping || claimed >= pieceCount || claimed < written + ahead; });
                if (stopping || claimed >= pieceCount)
                    return;
                i = claimed++;
            }
            make(i);
        }
    };

    // One more helper hands what has been written to the disk, a stretch at
    // a time, under a lock of its own so that the writer and the workers
    // never wait for it.
    std::mutex diskLock;
    std::condition_variable moreWritten; // the helper waits on it
    qint64 pagesWritten = 0; // bytes written, down to a whole page
    qint64 handedOver = 0; // bytes before it were handed to the disk
    bool diskDone = false;
    bool diskHelperIn = false; // else the writer hands the bytes over itself
    const int fd = file.handle();
    auto handOver = [&](qsizetype) {
        std::unique_lock held(diskLock);
        diskHelperIn = !diskDone;
        for (;;) {
            moreWritten.wait(held, [&] { return diskDone || pagesWritten - handedOver >= kWritebackBytes; });
            if (diskDone)
                return;
            const qint64 from = handedOver;
            handedOver = pagesWritten;
            held.unlock();
            startFileWriteback(fd, from, handedOver);
            held.lock();
        }
    };

    const auto stopHelpers = [&] {
        {
            const std::lock_guard held(lock);
            stopping = true;
        }
        slotFreed.notify_all();
        {
            const std::lock_guard held(diskLock);
            diskDone = true;
        }
        moreWritten.notify_all();
    };
    // The engine's workers make pieces, all but one of them when there are
    // three or more; with no worker at all this thread makes every piece, and
    // with no worker left for the disk it hands the bytes over itself. On a
    // failure the helpers are told to stop, and have returned before
    // anything they use goes; they stop before the commit too, so that
    // nothing touches the file once it is closed.
    const qsizetype pieceWorkers = std::max(1, parallelThreads() - (parallelThreads() > 2 ? 2 : 1));
    const bool writerMakesPieces = pieceWorkers < 2;
    BackgroundWork workers(std::min(pieceWorkers, pieceCount), [&](qsizetype) { work(); });
    BackgroundWork disk(pieceCount > 1 ? 1 : 0, handOver);
    const auto stopOnFailure = qScopeGuard(stopHelpers);

    qint64 fileBytes = 0;
    while (written < pieceCount) {
        Slot &slot = slots[size_t(written % ahead)];
        // The piece to write next that no worker has begun yet (they may all
        // be busy, or still starting) is made here rather than waited for.
        bool makeHere = false;
        {
            const std::lock_guard held(lock);
            if (!stopping && claimed == written) {
                ++claimed;
                makeHere = true;
            }
        }
        if (makeHere)
            make(written);
        {
            std::unique_lock held(lock);
            // With a single piece worker (two processors), waiting for its
            // piece would leave this thread idle for most of the save: it
            // makes a later piece meanwhile, as far as the slots allow, and
            // the two make the pieces between them.
            while (!slot.ready && writerMakesPieces && !stopping && claimed < pieceCount
                   && claimed < written + ahead) {
                const qsizetype later = claimed++;
                held.unlock();
                make(later);
                held.lock();
            }
            pieceMade.wait(held, [&] { return slot.ready; });
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        // The size is taken while the slot is still ours: once handed back a
        // worker may be filling it with a later piece.
        const qsizetype pieceBytes = slot.bytes.size();
        if (file.write(slot.bytes) != pieceBytes)
            fileError(file.errorString());
        {
            const std::lock_guard held(lock);
            slot.ready = false;
            ++written;
        }
        slotFreed.notify_one();
        fileBytes += pieceBytes;
        bool wakeDisk;
        bool handOverHere = false;
        qint64 handFrom = 0;
        qint64 handTo = 0;
        {
            const std::lock_guard held(diskLock);
            pagesWritten = fileBytes / kWritebackAlign * kWritebackAlign;
            wakeDisk = pagesWritten - handedOver >= kWritebackBytes;
            if (wakeDisk && !diskHelperIn) {
                handOverHere = true;
                handFrom = handedOver;
                handTo = handedOver = pagesWritten;
            }
        }
        if (handOverHere)
            startFileWriteback(fd, handFrom, handTo);
        else if (wakeDisk)
            moreWritten.notify_one();
        reportProgress(written, pieceCount);
    }
    stopHelpers();
    workers.finish();
    disk.finish();
    commitSave(file, target);
}

// Units a row takes at most in a save's text: its storage (more than its
// text) and per field two quotes and a delimiter, and a line end.
qsizetype rowUnitsBound(const PackedRow &row, int fieldsPerRecord)
{
    return row.storageSize() + 3 * qsizetype(fieldsPerRecord) + 2;
}

// Units of cell text a row gives a save: cells past the fields are not written.
qsizetype writtenTextUnits(const PackedRow &row, int fieldsPerRecord)
{
    if (row.cellCount() <= fieldsPerRecord)
        return row.textSize();
    qsizetype units = 0;
    for (int field = 0; field < fieldsPerRecord; ++field)
        units += row.cell(field).size();
    return units;
}

// Cuts rows [first, last) into pieces [begin, end) of about `target` units,
// the target doubling after each piece up to `largest`.
void cutRows(std::span<const PackedRow> rows, int fieldsPerRecord, size_t first, size_t last,
             qsizetype target, qsizetype largest, std::vector<std::pair<size_t, size_t>> &pieces)
{
    size_t begin = first;
    qsizetype units = 0;
    for (size_t i = first; i < last; ++i) {
        units += rowUnitsBound(rows[i], fieldsPerRecord);
        if (units >= target) {
            pieces.emplace_back(begin, i + 1);
            begin = i + 1;
            units = 0;
            target = std::min(largest, 2 * target);
        }
    }
    if (begin < last)
        pieces.emplace_back(begin, last);
}

// The rows cut into pieces: [begin, end). The first pieces are small, so that
// the file is being written while the later ones are made; from there they
// grow to about kPieceUnits units of text. A long list is measured on every
// core, in stretches of rows that each end a piece.
std::vector<std::pair<size_t, size_t>> rowPieces(std::span<const PackedRow> rows, int fieldsPerRecord,
                                                 const SaveShape &shape)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    if (rows.size() < shape.parallelCutRows) {
        cutRows(rows, fieldsPerRecord, 0, rows.size(), shape.firstPieceUnits, shape.pieceUnits, pieces);
        return pieces;
    }
    const size_t stretches = shape.threads > 0 ? size_t(std::max(2, shape.threads)) : size_t(std::max(2, parallelThreads()));
    const size_t perStretch = (rows.size() + stretches - 1) / stretches;
    std::vector<std::vector<std::pair<size_t, size_t>>> cut(stretches);
    forEachInParallel(qsizetype(stretches), [&](qsizetype s) {
        const size_t first = std::min(rows.size(), size_t(s) * perStretch);
        const size_t last = std::min(rows.size(), first + perStretch);
        cutRows(rows, fieldsPerRecord, first, last, s == 0 ? shape.firstPieceUnits : shape.pieceUnits,
                shape.pieceUnits, cut[size_t(s)]);
    });
    for (const auto &stretch : cut)
        pieces.insert(pieces.end(), stretch.begin(), stretch.end());
    return pieces;
}

// Writes `rows` to `path`, each piece formatted and encoded in one pass by
// appendBytes straight into its buffer, and checked: every unit of cell text
// gives at least one byte, and nothing goes past the room the piece was
// given. While a test replaces the encoder, each piece is formatted as text
// by appendText instead and goes through it.
template<typename AppendBytes, typename AppendText>
void writeRowFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord,
                  const ContactWriteOptions &options, AppendBytes appendBytes, AppendText appendText)
{
    const SaveShape shape(options);
    const auto pieces = rowPieces(rows, fieldsPerRecord, shape);
    const bool ownEncoder = !steps().encodePiece;
    writePieces(path, qsizetype(pieces.size()), shape.threads, [&](qsizetype i, QByteArray &buffer) {
        const auto [begin, end] = pieces[size_t(i)];
        const std::span<const PackedRow> piece = rows.subspan(begin, end - begin);
        const bool last = size_t(i) + 1 == pieces.size();
        if (!ownEncoder) {
            QString text;
            appendText(text, piece, last);
            buffer = encodedPiece(text);
            return;
        }
        qsizetype bound = 4;
        qsizetype textUnits = 0;
        for (const PackedRow &row : piece) {
            bound += 4 * rowUnitsBound(row, fieldsPerRecord);
            textUnits += writtenTextUnits(row, fieldsPerRecord);
        }
        buffer.resize(bound);
        char *const start = buffer.data();
        char *const stop = appendBytes(start, piece, last);
        if (stop - start < textUnits || stop - start > bound - 4)
            fileError(QStringLiteral("text conversion failed"));
        buffer.truncate(stop - start);
    });
}

} // namespace

void writeFileBytes(const QString &path, QByteArrayView bytes)
{
    asFileJob(path, [&] {
        const QString target = checkedSaveTarget(path);
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            fileError(file.errorString());
        for (qsizetype at = 0; at < bytes.size();) {
            const qint64 wrote = file.write(bytes.data() + at, std::min(kBytesPerReport, bytes.size() - at));
            if (wrote <= 0)
                fileError(file.errorString());
            at += wrote;
            reportProgress(at, bytes.size());
        }
        commitSave(file, target);
    });
}

void writeFilePieces(const QString &path, qsizetype pieceCount, int threads,
                     const std::function<void(qsizetype, QByteArray &)> &fillPiece)
{
    asFileJob(path, [&] { writePieces(path, pieceCount, threads, fillPiece); });
}

void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord,
                  const ContactWriteOptions &options)
{
    // Each piece ends with the CR LF of a whole file; before the next piece
    // only its CR stays, the one between two records.
    asFileJob(path, [&] {
        writeRowFile(
                path, rows, fieldsPerRecord, options,
                [&](char *out, std::span<const PackedRow> piece, bool last) {
                    char *const end = appendTabBytes(out, piece, fieldsPerRecord);
                    return last ? end : end - 1;
                },
                [&](QString &text, std::span<const PackedRow> piece, bool last) {
                    appendTab(text, piece, fieldsPerRecord);
                    if (!last)
                        text.chop(1);
                });
    });
}

void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord,
                  const ContactWriteOptions &options)
{
    asFileJob(path, [&] {
        writeRowFile(
                path, rows, fieldsPerRecord, options,
                [&](char *out, std::span<const PackedRow> piece, bool) {
                    return appendCsvBytes(out, piece, fieldsPerRecord);
                },
                [&](QString &text, std::span<const PackedRow> piece, bool) {
                    appendCsv(text, piece, fieldsPerRecord);
                });
    });
}
