#include "files/format/ParallelRead.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <optional>

namespace {

// Pieces small enough that the ones in work (bytes, and their text while it
// is parsed) add little to the rows, and many enough per thread that the
// threads finish together; but not so small that handing them to the threads
// (some 20 us each on a busy machine) costs more than it spreads: 100k
// contacts in 64 KB pieces took 7 ms of hand-over alone.
constexpr qsizetype kSmallestPiece = 192 << 10;
constexpr qsizetype kLargestPiece = 1 << 20;
constexpr int kPiecesPerThread = 32;
// How many line ends before the planned end of a CSV piece are looked at
// for one that ends a record the way our writer ends it.
constexpr int kRecordEndSearch = 16;

// The file's bytes, block by block.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Appends up to `count` bytes to `buffer`; false once there are none.
    virtual bool read(QByteArray &buffer, qsizetype count) = 0;
};

class FileSource : public ByteSource
{
public:
    explicit FileSource(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ProgramError(ProgramError::FileError, m_file.errorString());
    }

    qint64 size() const override { return m_file.size(); }

    bool read(QByteArray &buffer, qsizetype count) override
    {
        const qsizetype old = buffer.size();
        buffer.resize(old + count);
        const qint64 got = m_file.read(buffer.data() + old, count);
        if (got < 0 || m_file.error() != QFileDevice::NoError)
            throw ProgramError(ProgramError::FileError, m_file.errorString());
        buffer.resize(old + qsizetype(got));
        return got > 0;
    }

private:
    QFile m_file;
};

class MemorySource : public ByteSource
{
public:
    explicit MemorySource(const QByteArray &bytes) : m_bytes(bytes) {}

    qint64 size() const override { return m_bytes.size(); }

    bool read(QByteArray &buffer, qsizetype count) override
    {
        count = std::min(count, m_bytes.size() - m_pos);
        buffer.append(m_bytes.constData() + m_pos, count);
        m_pos += count;
        return count > 0;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

using SourceFactory = std::function<std::unique_ptr<ByteSource>()>;

// How the whole file is read, decided from its start.
struct Plan
{
    FileKind kind = FileKind::Csv;
    int fields = 1;
    ContactEncoding encoding = ContactEncoding::Gb18030;
    qsizetype bomSize = 0;
    char16_t lineEnd = u'\r'; // TAB only
    bool lineEndGuessed = false; // TAB: LF taken from a start without CR
};

// A piece of the file: bytes [offset, offset + size) of a shared buffer.
struct Piece
{
    QByteArray buffer;
    qsizetype offset = 0;
    qsizetype size = 0;
    qint64 fileEnd = 0; // where the piece ends in the file
    bool last = false;

    QByteArrayView bytes() const { return QByteArrayView(buffer).sliced(offset, size); }
};

struct PieceResult
{
    ParsedRows rows;
    CsvCarry carry;
    bool sawCr = false;
};

PieceResult parsePiece(const Plan &plan, const Piece &piece)
{
    PieceResult result;
    const QByteArrayView bytes = piece.bytes();
    const QString text = decodeContactPiece(bytes, plan.encoding);
    if (plan.kind == FileKind::Csv) {
        readCsvPiece(text, plan.fields, result.carry, piece.last, result.rows);
    } else {
        readTabPiece(text, plan.fields, plan.lineEnd, result.rows);
        result.sawCr = plan.lineEndGuessed && bytes.contains('\r');
    }
    return result;
}

qsizetype quoteRun(QByteArrayView bytes, qsizetype from, int step)
{
    qsizetype run = 0;
    for (qsizetype i = from; i >= 0 && i < bytes.size() && bytes[i] == '"'; i += step)
        ++run;
    return run;
}

// Whether the LF at `lf` ends a record as our writer ends it: an odd run of
// quotes (the closing one, after doubled ones) before CR LF, and an odd run
// after it (the next record's opening quote) or nothing. A line break inside
// a quoted cell has an even run on either side.
bool looksLikeRecordEnd(QByteArrayView bytes, qsizetype lf)
{
    if (lf < 1 || bytes[lf - 1] != '\r' || quoteRun(bytes, lf - 2, -1) % 2 == 0)
        return false;
    return lf + 1 == bytes.size() || quoteRun(bytes, lf + 1, 1) % 2 == 1;
}

// Whether a piece may end just after bytes[i]: after a line end that
// splits nothing. For CSV any LF will do (the reading checks its guesses);
// for TAB the one line end of the file, a CR together with its LF.
bool endsPieceAt(const Plan &plan, QByteArrayView bytes, qsizetype i)
{
    if (plan.kind == FileKind::Csv || plan.lineEnd == u'\n')
        return bytes[i] == '\n';
    if (bytes[i] == '\n')
        return i > 0 && bytes[i - 1] == '\r';
    return bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n';
}

// The first place at or after `from` where a piece may end, as an end
// offset; 0 when there is none.
qsizetype pieceEndAfter(const Plan &plan, QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < bytes.size(); ++i) {
        if (endsPieceAt(plan, bytes, i))
            return i + 1;
    }
    return 0;
}

// Where a piece of `bytes` may end: the last place at or before `target`,
// else the first after it; 0 when the bytes hold none. A CSV piece prefers
// the end of a record, so that the next piece's guess holds.
qsizetype pieceEnd(const Plan &plan, QByteArrayView bytes, qsizetype target)
{
    target = std::min(target, bytes.size());
    qsizetype last = -1;
    int recordEndsLookedAt = 0;
    for (qsizetype i = target - 1; i >= 0; --i) {
        if (!endsPieceAt(plan, bytes, i))
            continue;
        if (plan.kind != FileKind::Csv || looksLikeRecordEnd(bytes, i))
            return i + 1;
        if (last < 0)
            last = i;
        if (++recordEndsLookedAt == kRecordEndSearch)
            break;
    }
    if (last >= 0)
        return last + 1;
    return pieceEndAfter(plan, bytes, target);
}

// GB18030 and UTF-8 decode piece by piece at the cuts made here; other
// encodings are decoded whole.
bool decodesInPieces(ContactEncoding encoding)
{
    return encoding == ContactEncoding::Gb18030 || encoding == ContactEncoding::Utf8;
}

// Cuts the file into pieces as its bytes come in.
class PieceCutter
{
public:
    PieceCutter(ByteSource &source, qsizetype pieceBytes) : m_source(source), m_pieceBytes(pieceBytes)
    {}

    // Reads until the encoding is known: the first block, when it starts
    // with a byte-order mark or holds bytes that are no UTF-8, else the whole
    // file.
    // `crForced`: a TAB file read again, once a CR was found past its start.
    Plan plan(FileKind kind, int fields, bool crForced)
    {
        Plan plan;
        plan.kind = kind;
        plan.fields = fields;
        readBlock();
        QByteArrayView start(m_buffer);
        if (!m_exhausted) {
            // The cut after a byte below 0x30 splits no character.
            qsizetype whole = start.size();
            while (whole > 0 && uchar(start[whole - 1]) >= 0x30)
                --whole;
            // A file that is no valid UTF-8 somewhere is never read as
            // UTF-8, so bytes at its start that are not settle its encoding.
            const bool certain = detectContactEncoding(start.first(whole)).bomSize > 0
                || !isUtf8(start.first(whole));
            while (!certain && !m_exhausted)
                readBlock();
        }
        const DetectedEncoding detected = detectContactEncoding(m_buffer);
        plan.encoding = detected.encoding;
        plan.bomSize = detected.bomSize;
        m_pos = detected.bomSize;
        m_offset = detected.bomSize;
        if (kind == FileKind::Tab) {
            const bool cr = crForced || m_buffer.contains('\r');
            plan.lineEnd = cr ? u'\r' : u'\n';
            plan.lineEndGuessed = !cr && !m_exhausted;
        }
        m_plan = plan;
        return plan;
    }

    // The next piece; false after the last.
    bool next(Piece &piece)
    {
        for (;;) {
            const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_pos);
            qsizetype end = 0;
            if (rest.size() >= m_pieceBytes) {
                end = m_searched > 0 ? pieceEndAfter(m_plan, rest, m_searched - 1)
                                     : pieceEnd(m_plan, rest, m_pieceBytes);
            }
            if (end == 0 && m_exhausted) {
                if (m_lastGiven)
                    return false;
                m_lastGiven = true;
                end = rest.size();
            }
            if (end > 0 || m_lastGiven) {
                piece.buffer = m_buffer;
                piece.offset = m_pos;
                piece.size = end;
                piece.last = m_lastGiven;
                m_pos += end;
                m_offset += end;
                piece.fileEnd = m_offset;
                m_searched = 0;
                return true;
            }
            // No line end so far: only the bytes still to come can hold one.
            m_searched = rest.size();
            if (m_pos == 0) {
                readBlock(); // no piece shares the buffer yet
                continue;
            }
            // What is left goes in front of the next block, in a buffer of
            // its own: the pieces given out still share the old one.
            QByteArray buffer;
            buffer.reserve(rest.size() + m_pieceBytes);
            buffer.append(rest.data(), rest.size());
            m_buffer = std::move(buffer);
            m_pos = 0;
            readBlock();
        }
    }

    // The rest of the file after the byte-order mark, read to its end.
    QByteArrayView wholeText()
    {
        while (!m_exhausted)
            readBlock();
        return QByteArrayView(m_buffer).sliced(m_pos);
    }

    // Bytes of the file given out in pieces so far.
    qint64 offset() const { return m_offset; }

private:
    void readBlock()
    {
        if (!m_exhausted && !m_source.read(m_buffer, m_pieceBytes))
            m_exhausted = true;
    }

    ByteSource &m_source;
    const qsizetype m_pieceBytes;
    Plan m_plan;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_offset = 0;
    qsizetype m_searched = 0; // bytes of the rest known to hold no cut
    bool m_exhausted = false;
    bool m_lastGiven = false;
};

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

// One read of the whole file; nothing when a TAB file taken for one with LF
// line ends turns out to hold a CR after its start.
std::optional<ParsedRows> readPieces(ByteSource &source, FileKind kind, int fields,
                                     bool crForced, const ContactReadOptions &options)
{
    const int threads = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const qsizetype pieceBytes = options.pieceBytes > 0
        ? options.pieceBytes
        : std::clamp<qsizetype>(source.size() / (kPiecesPerThread * threads), kSmallestPiece,
                                kLargestPiece);
    const qint64 total = source.size();

    PieceCutter cutter(source, pieceBytes);
    const Plan plan = cutter.plan(kind, fields, crForced);
    if (!decodesInPieces(plan.encoding)) {
        const QString text = decodeContactPiece(cutter.wholeText(), plan.encoding);
        return kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
    }

    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    struct InWork
    {
        Piece piece;
        std::future<PieceResult> result;
    };
    std::deque<InWork> inWork;
    // One piece in work per thread and two read ahead.
    const size_t window = size_t(threads + 2);

    ParsedRows out;
    CsvCarry carry;
    bool more = true;
    for (;;) {
        while (more && inWork.size() < window) {
            Piece piece;
            more = cutter.next(piece);
            if (!more)
                break;
            auto task = std::make_shared<std::packaged_task<PieceResult()>>(
                    [plan, piece] { return parsePiece(plan, piece); });
            inWork.push_back({std::move(piece), task->get_future()});
            pool.start([task] { (*task)(); });
        }
        if (inWork.empty())
            break;
        InWork work = std::move(inWork.front());
        inWork.pop_front();
        PieceResult result = work.result.get();
        if (result.sawCr)
            return std::nullopt;
        if (plan.kind == FileKind::Tab || carry.isEmpty()) {
            appendRows(out, std::move(result.rows), work.piece.fileEnd, total);
            carry = std::move(result.carry);
        } else {
            // The guess that the piece starts a record outside quotes was
            // wrong: go on from where the piece before left off.
            const QString text = carry.field + decodeContactPiece(work.piece.bytes(), plan.encoding);
            ParsedRows rows;
            readCsvPiece(text, plan.fields, carry, work.piece.last, rows);
            appendRows(out, std::move(rows), work.piece.fileEnd, total);
        }
        reportProgress(work.piece.fileEnd, total);
    }
    return out;
}

ParsedRows readAll(const SourceFactory &makeSource, FileKind kind, int fields,
                   const ContactReadOptions &options)
{
    if (fields < 1 || (kind != FileKind::Csv && kind != FileKind::Tab))
        return {};
    try {
        std::unique_ptr<ByteSource> source = makeSource();
        std::optional<ParsedRows> rows = readPieces(*source, kind, fields, false, options);
        if (!rows) {
            source = makeSource();
            rows = readPieces(*source, kind, fields, true, options);
        }
        return std::move(*rows);
    } catch (const std::bad_alloc &) {
        // A file too large for the memory left fails as any unreadable file.
        throw ProgramError(ProgramError::FileError, QStringLiteral("out of memory"));
    }
}

} // namespace

ParsedRows readContactFile(const QString &path, FileKind kind, int fieldsPerRecord,
                           const ContactReadOptions &options)
{
    return readAll([&path] { return std::make_unique<FileSource>(path); }, kind, fieldsPerRecord,
                   options);
}

ParsedRows readContactBytes(const QByteArray &bytes, FileKind kind, int fieldsPerRecord,
                            const ContactReadOptions &options)
{
    return readAll([&bytes] { return std::make_unique<MemorySource>(bytes); }, kind,
                   fieldsPerRecord, options);
}
