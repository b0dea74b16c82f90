#include "files/format/ParallelRead.h"

#include "files/format/CsvFormat.h"
#include "files/format/PieceCuts.h"
#include "files/format/ReadSource.h"
#include "files/format/TabFormat.h"
#include "platform/core/Parallel.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

// One read of a contact file goes over a ReadSource: a plain file whose
// encoding its start settles is read by the threads themselves, each piece
// where it lies in the file (PieceCuts.h tells how neighbouring threads agree
// on a cut without waiting for each other); any other file is first taken
// into memory whole, and its pieces are then read from there the same way.
// Each piece is decoded and parsed on the guess that it starts a record; the
// calling thread joins the rows in file order, and parses a CSV piece again
// in sequence where the piece before it ended inside a record or a quoted
// field.

namespace {

// Pieces small enough that the ones in work (bytes, and their text while it
// is parsed) add little to the rows, and many enough per thread that the
// threads finish together; but not so small that handing them to the threads
// (some 20 us each on a busy machine) costs more than it spreads: 100k
// contacts in 64 KB pieces took 7 ms of hand-over alone.
constexpr qsizetype kSmallestPiece = 192 << 10;
constexpr qsizetype kLargestPiece = 1 << 20;
constexpr int kPiecesPerThread = 32;
// The end of a file looked at for the CR LF its lines end with.
constexpr qint64 kTailBytes = 64 << 10;

// How one read of the whole file ended.
enum class PassEnd {
    Read,
    CrFound, // a TAB file taken for one with LF line ends holds a CR after its start
    FileChanged, // the file changed while it was read
};

// GB18030 and UTF-8 decode piece by piece at the cuts made here; other
// encodings are decoded whole.
bool decodesInPieces(ContactEncoding encoding)
{
    return encoding == ContactEncoding::Gb18030 || encoding == ContactEncoding::Utf8;
}

int threadsOf(const ContactReadOptions &options)
{
    return options.threads > 0 ? options.threads : parallelThreads();
}

// Calls the test's halfway hook once per read of the whole file.
class Halfway
{
public:
    explicit Halfway(const ContactReadOptions &options) : m_options(options) {}
    void pass()
    {
        if (!m_passed && m_options.halfway) {
            m_passed = true;
            m_options.halfway();
        }
    }
    std::function<void()> hook()
    {
        return [this] { pass(); };
    }

private:
    const ContactReadOptions &m_options;
    bool m_passed = false;
};

// Reads the start of the source and decides how the whole is read. A start
// that settles the encoding (a byte-order mark, or bytes that are no UTF-8)
// leaves a plain file where it is; otherwise only the whole content tells,
// and it is taken into memory. So is a content that is decoded whole.
ReadPlan makePlan(ReadSource &source, FileKind kind, int fields, bool crForced, qsizetype pieceBytes,
                  Halfway &halfway)
{
    ReadPlan plan;
    plan.kind = kind;
    plan.fields = fields;
    if (!source.memory() && !source.readsAtOffsets())
        source.takeIntoMemory(halfway.hook());
    const qint64 size = source.size();
    QByteArray start;
    if (!source.memory()) {
        start.resize(qsizetype(std::min<qint64>(size, pieceBytes)));
        source.readAt(start.data(), 0, start.size());
    }
    QByteArrayView seen = source.memory() ? QByteArrayView(source.memory(), std::min<qint64>(size, pieceBytes))
                                          : QByteArrayView(start);
    bool wholeSeen = seen.size() == size;
    bool certain = false;
    if (!wholeSeen) {
        // The cut after a byte below 0x30 splits no character.
        qsizetype whole = seen.size();
        while (whole > 0 && uchar(seen[whole - 1]) >= 0x30)
            --whole;
        // A file that is no valid UTF-8 somewhere is never read as UTF-8,
        // so bytes at its start that are not settle its encoding.
        certain = detectContactEncoding(seen.first(whole)).bomSize > 0 || !isUtf8(seen.first(whole));
    }
    if (!certain && !wholeSeen) {
        source.takeIntoMemory(halfway.hook());
        seen = QByteArrayView(source.memory(), source.size());
        wholeSeen = true;
    }
    const DetectedEncoding detected = detectContactEncoding(seen);
    plan.encoding = detected.encoding;
    plan.bomSize = detected.bomSize;
    if (kind == FileKind::Tab) {
        const bool cr = crForced || seen.contains('\r');
        plan.lineEnd = cr ? u'\r' : u'\n';
        plan.lineEndGuessed = !cr && !wholeSeen;
    }
    if (!decodesInPieces(plan.encoding))
        source.takeIntoMemory(halfway.hook());
    return plan;
}

// Joins a piece's rows to those before. The first piece tells about how
// many rows the file holds, so that the list is allocated about once and
// never holds two copies of its handles while it grows.
void appendRows(ParsedRows &out, ParsedRows &&rows, qint64 pieceEnd, qint64 total)
{
    if (out.rows.empty() && !rows.rows.empty() && pieceEnd > 0 && pieceEnd < total) {
        const double perByte = double(rows.rows.size()) / double(pieceEnd);
        out.rows.reserve(size_t(perByte * double(total) * 1.05) + 16);
    }
    out.rows.insert(out.rows.end(), std::make_move_iterator(rows.rows.begin()),
                    std::make_move_iterator(rows.rows.end()));
    out.complete = out.complete && rows.complete;
}

struct PieceOutcome
{
    PieceResult parsed;
    bool changed = false;
    std::exception_ptr error;
};

// One read of the whole content by pieces, on at most `threads` threads, the
// calling one included. The calling thread joins the rows in file order
// whenever it is done with a piece of its own, and the rest once every piece
// is read.
PassEnd readPieces(const ReadSource &source, const ReadPlan &plan, qsizetype pieceBytes, int threads,
                   Halfway &halfway, ParsedRows &out)
{
    const qint64 total = source.size();
    const PieceLayout layout(plan, total, pieceBytes);
    const qint64 count = layout.count();

    std::mutex lock;
    std::vector<std::optional<PieceOutcome>> results(static_cast<size_t>(count));
    // The windows the threads read into, handed on from piece to piece.
    std::vector<std::unique_ptr<ByteWindow>> spareWindows;
    const auto readPiece = [&](qint64 k) {
        std::unique_ptr<ByteWindow> window;
        {
            const std::lock_guard guard(lock);
            if (!spareWindows.empty()) {
                window = std::move(spareWindows.back());
                spareWindows.pop_back();
            }
        }
        PieceOutcome outcome;
        try {
            if (!window)
                window = std::make_unique<ByteWindow>(source, layout.lookAhead());
            outcome.parsed = layout.read(k, *window);
        } catch (const FileChangedWhileRead &) {
            outcome.changed = true;
        } catch (...) {
            outcome.error = std::current_exception();
        }
        const std::lock_guard guard(lock);
        results[size_t(k)] = std::move(outcome);
        if (window)
            spareWindows.push_back(std::move(window));
    };

    // The joining, on the calling thread only.
    ByteWindow again(source, layout.lookAhead()); // a piece parsed again in sequence
    CsvCarry carry;
    qint64 expectedBegin = plan.bomSize;
    qint64 joined = 0;
    std::optional<PassEnd> ended;
    std::atomic<bool> stop{false};
    const auto join = [&](qint64 k, PieceOutcome &outcome) -> std::optional<PassEnd> {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if (outcome.changed)
            return PassEnd::FileChanged;
        PieceResult &result = outcome.parsed;
        if (result.empty)
            return std::nullopt;
        // The threads of two neighbouring pieces found their common cut
        // apart: they saw other bytes there when the file changed between.
        if (result.begin != expectedBegin)
            return PassEnd::FileChanged;
        expectedBegin = result.end;
        if (result.sawCr)
            return PassEnd::CrFound;
        if (plan.kind == FileKind::Tab || carry.isEmpty()) {
            appendRows(out, std::move(result.rows), result.end, total);
            carry = std::move(result.carry);
        } else {
            // The guess that the piece starts a record outside quotes was
            // wrong: go on from where the piece before left off.
            try {
                again.load(result.begin, result.end);
                const QString text
                    = carry.field + decodeContactPiece(again.bytes(result.begin, result.end), plan.encoding);
                ParsedRows rows;
                readCsvPiece(text, plan.fields, carry, k + 1 == count, rows);
                appendRows(out, std::move(rows), result.end, total);
            } catch (const FileChangedWhileRead &) {
                return PassEnd::FileChanged;
            }
        }
        reportProgress(result.end, total);
        return std::nullopt;
    };
    const auto joinReady = [&] {
        while (!ended && joined < count) {
            PieceOutcome outcome;
            {
                const std::lock_guard guard(lock);
                if (!results[size_t(joined)])
                    return;
                outcome = std::move(*results[size_t(joined)]);
                results[size_t(joined)].reset();
            }
            ended = join(joined++, outcome);
            if (ended)
                stop = true; // the pieces not begun are left
            else if (2 * joined >= count)
                halfway.pass();
        }
    };

    // Each thread takes the next piece not yet taken until none is left.
    std::atomic<qint64> next{0};
    const std::thread::id caller = std::this_thread::get_id();
    const auto readOn = [&](qsizetype) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const qint64 k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                return;
            readPiece(k);
            if (std::this_thread::get_id() == caller)
                joinReady();
        }
    };
    const qint64 loops = std::min<qint64>(threads, count);
    if (loops <= 1)
        readOn(0);
    else
        forEachInParallel(qsizetype(loops), readOn);
    joinReady();
    if (ended)
        return *ended;
    return expectedBegin == total ? PassEnd::Read : PassEnd::FileChanged;
}

// Whether the content ends between the CR and the LF of a line end: its
// lines end with CR LF (one is in its tail), and its last byte is a CR.
bool endsInsideCrLf(const ReadSource &source)
{
    const qint64 total = source.size();
    if (total == 0)
        return false;
    ByteWindow tail(source, 64);
    const qint64 from = std::max<qint64>(0, total - kTailBytes);
    tail.load(from, total);
    const QByteArrayView bytes = tail.bytes(from, total);
    return bytes.back() == '\r' && bytes.contains("\r\n");
}

// One read of the whole content into `out`.
PassEnd readOnce(ReadSource &source, FileKind kind, int fields, bool crForced, const ContactReadOptions &options,
                 ParsedRows &out)
{
    Halfway halfway(options);
    source.beginRead();
    const int threads = threadsOf(options);
    const qsizetype pieceBytes = options.pieceBytes > 0
        ? options.pieceBytes
        : std::clamp<qsizetype>(qsizetype(source.size() / (kPiecesPerThread * threads)), kSmallestPiece,
                                kLargestPiece);
    PassEnd end = PassEnd::Read;
    try {
        const ReadPlan plan = makePlan(source, kind, fields, crForced, pieceBytes, halfway);
        if (options.planMade)
            options.planMade(source.readsAtOffsets());
        if (decodesInPieces(plan.encoding)) {
            end = readPieces(source, plan, pieceBytes, threads, halfway, out);
        } else {
            const QString text = decodeContactPiece(
                    QByteArrayView(source.memory(), source.size()).sliced(plan.bomSize), plan.encoding);
            out = kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
            halfway.pass();
        }
        if (end == PassEnd::Read && out.complete && endsInsideCrLf(source))
            out.complete = false;
    } catch (const FileChangedWhileRead &) {
        end = PassEnd::FileChanged;
    }
    // Grown, truncated or written in place while read: the rows may hold
    // bytes of both contents.
    if (end != PassEnd::CrFound && !source.unchangedSinceBegin())
        end = PassEnd::FileChanged;
    return end;
}

std::vector<PackedRow> readAll(ReadSource &source, FileKind kind, int fields, const ContactReadOptions &options)
{
    if (fields < 1 || (kind != FileKind::Csv && kind != FileKind::Tab))
        return {};
    try {
        // A TAB file found to hold a CR only past its start is read again
        // with CR line ends. A file that changed while it was read is read
        // again once, as it is then (the same open file: one replaced
        // meanwhile reads as the file that was opened); a second change
        // fails the read.
        bool crForced = false;
        bool changedBefore = false;
        for (;;) {
            ParsedRows rows;
            switch (readOnce(source, kind, fields, crForced, options, rows)) {
            case PassEnd::Read:
                if (!rows.complete)
                    throw CutShortRead(std::move(rows.rows), source.detail(QStringLiteral("the file ends inside a record")));
                return std::move(rows.rows);
            case PassEnd::CrFound:
                crForced = true;
                break;
            case PassEnd::FileChanged:
                if (changedBefore)
                    source.fail(QStringLiteral("the file changed while it was read"));
                changedBefore = true;
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        // A file too large for the memory left fails as any unreadable file.
        source.fail(QStringLiteral("out of memory"));
    }
}

} // namespace

std::vector<PackedRow> readContactFile(const QString &path, FileKind kind, int fieldsPerRecord,
                                       const ContactReadOptions &options)
{
    const std::unique_ptr<ReadSource> source = ReadSource::openFile(path);
    return readAll(*source, kind, fieldsPerRecord, options);
}

std::vector<PackedRow> readContactBytes(const QByteArray &bytes, FileKind kind, int fieldsPerRecord,
                                        const ContactReadOptions &options)
{
    const std::unique_ptr<ReadSource> source = ReadSource::ofBytes(bytes);
    return readAll(*source, kind, fieldsPerRecord, options);
}
