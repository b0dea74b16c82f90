#include "files/format/ParallelRead.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/Parallel.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/ChosenEncoding.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#if defined(Q_OS_LINUX)
// What tells whether a plain file's content is still the one first seen: a
// file written in place, truncated or grown shows another size or time.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileState &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The state of the plain file open at `descriptor`; nothing for a pipe, a
// device or a descriptor that tells nothing.
std::optional<FileState> plainFileState(int descriptor)
{
    struct stat status;
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// A plain file open for reading, as it was when opened: its bytes may be
// read at any offset from any thread.
struct OpenedFile
{
    int descriptor = -1;
    FileState state;
};
#endif

// The file's bytes, block by block.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Appends up to `count` bytes to `buffer`; false once there are none.
    virtual bool read(QByteArray &buffer, qsizetype count) = 0;
    // Back to the first byte, for reading it all again.
    virtual void rewind() = 0;
#if defined(Q_OS_LINUX)
    // The plain file behind the bytes, if they come from one.
    virtual const OpenedFile *openedFile() const { return nullptr; }
#endif
};

class FileSource : public ByteSource
{
public:
    explicit FileSource(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ProgramError(ProgramError::FileError, m_file.errorString());
#if defined(Q_OS_LINUX)
        if (const std::optional<FileState> state = plainFileState(m_file.handle()))
            m_opened = OpenedFile{m_file.handle(), *state};
#endif
    }

    qint64 size() const override { return m_file.size(); }

#if defined(Q_OS_LINUX)
    const OpenedFile *openedFile() const override { return m_opened ? &*m_opened : nullptr; }
#endif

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

    void rewind() override
    {
        if (!m_file.seek(0))
            throw ProgramError(ProgramError::FileError, m_file.errorString());
    }

private:
    QFile m_file;
#if defined(Q_OS_LINUX)
    std::optional<OpenedFile> m_opened;
#endif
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

    void rewind() override { m_pos = 0; }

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
    bool settledByStart = false; // the encoding is known from the first block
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
    Plan plan(FileKind kind, int fields, bool crForced, std::optional<ContactEncoding> chosen)
    {
        Plan plan;
        plan.kind = kind;
        plan.fields = fields;
        readBlock();
        QByteArrayView start(m_buffer);
        bool certain = false;
        if (!m_exhausted && !chosen) {
            // The cut after a byte below 0x30 splits no character.
            qsizetype whole = start.size();
            while (whole > 0 && uchar(start[whole - 1]) >= 0x30)
                --whole;
            // A file that is no valid UTF-8 somewhere is never read as
            // UTF-8, so bytes at its start that are not settle its encoding.
            certain = detectContactEncoding(start.first(whole)).bomSize > 0
                || !isUtf8(start.first(whole));
            while (!certain && !m_exhausted)
                readBlock();
        }
        if (chosen) {
            certain = true;
            while (!m_exhausted && m_buffer.size() < 4)
                readBlock();
        }
        const DetectedEncoding detected = chosen ? chosenContactEncoding(m_buffer, *chosen)
                                                 : detectContactEncoding(m_buffer);
        plan.encoding = detected.encoding;
        plan.bomSize = detected.bomSize;
        plan.settledByStart = certain;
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
    // Bytes of the file read so far (all of them, before the first piece).
    qint64 bytesRead() const { return m_offset - m_pos + m_buffer.size(); }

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

// How one read of the whole file ended.
enum class PassEnd {
    Read,
    CrFound, // a TAB file taken for one with LF line ends holds a CR after its start
    FileChanged, // the file read by pieces at their offsets changed meanwhile
};

#if defined(Q_OS_LINUX)
// Reading a file on disk by pieces, each piece read where it lies in the file
// by the thread that parses it. Piece k covers [C(k), C(k + 1)), where C(k)
// depends only on the file's bytes around the nominal boundary
// bomSize + k * pieceBytes, so that the threads of two neighbouring pieces
// find the same cut without telling each other: the first line end at or
// after the boundary, or (CSV) a line end close behind it that looks like a
// record's end. Where no line end lies between two boundaries, the piece is
// empty: both boundaries cut at the same line end.

// Bytes looked at around a CSV line end to judge whether it ends a record:
// the quotes before its CR and after its LF, so many at most.
constexpr qint64 kQuoteRunReach = 64;
// Behind the first line end after a boundary, the stretch in which a CSV cut
// looks for a record end (at most kRecordEndSearch line ends).
constexpr qint64 kRecordEndReach = 16 << 10;

// The file ended short of the size it had when opened: truncated meanwhile.
struct FileChangedWhileRead
{};

// Bytes [begin(), end()) of the file, read at their offsets into a buffer
// that is kept for the next piece, so that its memory is touched only once.
class FileWindow
{
public:
    FileWindow(const OpenedFile &file, qint64 step)
        : m_descriptor(file.descriptor), m_fileSize(file.state.size), m_step(std::max<qint64>(step, 64))
    {}

    qint64 fileSize() const { return m_fileSize; }

    // Holds [begin, end) of the file from now on.
    void load(qint64 begin, qint64 end)
    {
        m_begin = begin;
        m_end = begin;
        extendTo(end);
    }

    // The byte at `pos` (at or after begin()), read on as far as needed; -1
    // at the file's end.
    int byteAt(qint64 pos)
    {
        if (pos >= m_fileSize)
            return -1;
        if (pos >= m_end)
            extendTo(std::max(pos + 1, m_end + std::max(m_step, m_end - m_begin)));
        return uchar(m_data[pos - m_begin]);
    }

    QByteArrayView bytes(qint64 from, qint64 to)
    {
        extendTo(to);
        return QByteArrayView(m_data.get() + (from - m_begin), to - from);
    }

private:
    void extendTo(qint64 end)
    {
        end = std::min(end, m_fileSize);
        if (end <= m_end)
            return;
        const qint64 needed = end - m_begin;
        if (needed > m_capacity) {
            const qint64 capacity = std::max(needed, m_capacity * 2);
            auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
            if (m_end > m_begin)
                std::memcpy(data.get(), m_data.get(), size_t(m_end - m_begin));
            m_data = std::move(data);
            m_capacity = capacity;
        }
        while (m_end < end) {
            const ssize_t got = ::pread(m_descriptor, m_data.get() + (m_end - m_begin),
                                        size_t(end - m_end), off_t(m_end));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw ProgramError(ProgramError::FileError, qt_error_string(errno));
            if (got == 0)
                throw FileChangedWhileRead{};
            m_end += got;
        }
    }

    const int m_descriptor;
    const qint64 m_fileSize;
    const qint64 m_step;
    std::unique_ptr<char[]> m_data;
    qint64 m_capacity = 0;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

bool endsPieceAt(const Plan &plan, FileWindow &file, qint64 i)
{
    const int byte = file.byteAt(i);
    if (plan.kind == FileKind::Csv || plan.lineEnd == u'\n')
        return byte == '\n';
    if (byte == '\n')
        return i > 0 && file.byteAt(i - 1) == '\r';
    if (byte != '\r')
        return false;
    const int next = file.byteAt(i + 1);
    return next >= 0 && next != '\n';
}

// The first i in [from, to) where a piece may end just after bytes[i]; -1
// when there is none.
qint64 firstPieceEnd(const Plan &plan, FileWindow &file, qint64 from, qint64 to)
{
    for (qint64 i = from; i < to; ++i) {
        const int byte = file.byteAt(i);
        if ((byte == '\n' || byte == '\r') && endsPieceAt(plan, file, i))
            return i;
    }
    return -1;
}

qint64 quoteRun(FileWindow &file, qint64 from, int step)
{
    qint64 run = 0;
    for (qint64 i = from; i >= 0 && run < kQuoteRunReach && file.byteAt(i) == '"'; i += step)
        ++run;
    return run;
}

// looksLikeRecordEnd for the LF at `lf`, with the quote runs cut at
// kQuoteRunReach, so that the judgement needs only the bytes close by.
bool looksLikeRecordEnd(FileWindow &file, qint64 lf)
{
    if (lf < 1 || file.byteAt(lf - 1) != '\r' || quoteRun(file, lf - 2, -1) % 2 == 0)
        return false;
    return lf + 1 == file.fileSize() || quoteRun(file, lf + 1, 1) % 2 == 1;
}

// The cut for the boundary `from`: just after the first line end at or
// after it, or for CSV after the first of the line ends close behind that
// one which looks like a record's end. Depending on the first line end
// alone, the cuts never go backwards as the boundary moves on.
qint64 cutAt(const Plan &plan, FileWindow &file, qint64 from)
{
    const qint64 first = firstPieceEnd(plan, file, from, file.fileSize());
    if (first < 0)
        return file.fileSize();
    if (plan.kind == FileKind::Csv) {
        const qint64 reach = std::min(first + kRecordEndReach, file.fileSize());
        qint64 lf = first;
        for (int looked = 0; looked < kRecordEndSearch && lf >= 0; ++looked) {
            if (looksLikeRecordEnd(file, lf))
                return lf + 1;
            lf = firstPieceEnd(plan, file, lf + 1, reach);
        }
    }
    return first + 1;
}

struct PieceAtResult
{
    PieceResult parsed;
    qint64 begin = 0;
    qint64 end = 0;
    bool empty = false; // no line end between its boundaries: nothing to join
    bool changed = false;
    std::exception_ptr error;
};

// The pieces of one file: where they lie, and what a thread does with one.
class PieceLayout
{
public:
    PieceLayout(const Plan &plan, qint64 fileSize, qint64 pieceBytes)
        : m_plan(plan), m_fileSize(fileSize), m_pieceBytes(pieceBytes),
          m_count(std::max<qint64>(1, (fileSize - plan.bomSize + pieceBytes - 1) / pieceBytes))
    {}

    qint64 count() const { return m_count; }
    qint64 lookAhead() const { return std::min<qint64>(m_pieceBytes, 4096) + kQuoteRunReach + 2; }

    // Reads piece k through `file` (a window the thread keeps), decodes it
    // and parses it on the guess that it starts a record.
    PieceAtResult read(qint64 k, FileWindow &file) const
    {
        PieceAtResult result;
        const bool last = k + 1 == m_count;
        const qint64 from = boundary(k);
        const qint64 to = last ? m_fileSize : boundary(k + 1);
        file.load(std::max<qint64>(0, from - kQuoteRunReach - 2),
                  std::min(m_fileSize, to + lookAhead()));
        if (k > 0 && !last && firstPieceEnd(m_plan, file, from, to) < 0) {
            // Both boundaries cut at the same line end, somewhere after.
            result.empty = true;
            return result;
        }
        result.begin = k == 0 ? from : cutAt(m_plan, file, from);
        result.end = last ? m_fileSize : cutAt(m_plan, file, to);
        if (result.end < result.begin)
            throw FileChangedWhileRead{};
        const QByteArrayView bytes = file.bytes(result.begin, result.end);
        // A decoding into a text buffer the thread keeps would go here, in
        // place of the fresh text of each piece.
        const QString text = decodeContactPiece(bytes, m_plan.encoding);
        if (m_plan.kind == FileKind::Csv) {
            readCsvPiece(text, m_plan.fields, result.parsed.carry, last, result.parsed.rows);
        } else {
            readTabPiece(text, m_plan.fields, m_plan.lineEnd, result.parsed.rows);
            result.parsed.sawCr = m_plan.lineEndGuessed && bytes.contains('\r');
        }
        return result;
    }

private:
    qint64 boundary(qint64 k) const { return m_plan.bomSize + k * m_pieceBytes; }

    const Plan m_plan;
    const qint64 m_fileSize;
    const qint64 m_pieceBytes;
    const qint64 m_count;
};

// One read of the whole file, its pieces read by the threads themselves: on
// the program's worker threads, or with `threads` 1 on the calling thread
// alone. The calling thread joins the rows in file order whenever it is done
// with a piece of its own, and the rest once every piece is read.
PassEnd readPiecesAt(const OpenedFile &opened, const Plan &plan, qsizetype pieceBytes, int threads,
                     ParsedRows &out)
{
    const qint64 total = opened.state.size;
    const PieceLayout layout(plan, total, pieceBytes);
    const qint64 count = layout.count();

    std::mutex lock;
    std::vector<std::optional<PieceAtResult>> results(static_cast<size_t>(count));
    // The windows the threads read into, handed on from piece to piece.
    std::vector<std::unique_ptr<FileWindow>> spareWindows;
    const auto readPiece = [&](qint64 k) {
        std::unique_ptr<FileWindow> file;
        {
            const std::lock_guard guard(lock);
            if (!spareWindows.empty()) {
                file = std::move(spareWindows.back());
                spareWindows.pop_back();
            }
        }
        PieceAtResult result;
        try {
            if (!file)
                file = std::make_unique<FileWindow>(opened, layout.lookAhead());
            result = layout.read(k, *file);
        } catch (const FileChangedWhileRead &) {
            result.changed = true;
        } catch (...) {
            result.error = std::current_exception();
        }
        const std::lock_guard guard(lock);
        results[size_t(k)] = std::move(result);
        if (file)
            spareWindows.push_back(std::move(file));
    };

    // The joining, on the calling thread only.
    FileWindow again(opened, layout.lookAhead()); // a piece parsed again in sequence
    CsvCarry carry;
    qint64 expectedBegin = plan.bomSize;
    qint64 joined = 0;
    std::optional<PassEnd> ended;
    std::atomic<bool> stop{false};
    const auto join = [&](qint64 k, PieceAtResult &result) -> std::optional<PassEnd> {
        if (result.error)
            std::rethrow_exception(result.error);
        if (result.changed)
            return PassEnd::FileChanged;
        if (result.empty)
            return std::nullopt;
        // The threads of two neighbouring pieces found their common cut
        // apart: they saw other bytes there when the file changed between.
        if (result.begin != expectedBegin)
            return PassEnd::FileChanged;
        expectedBegin = result.end;
        if (result.parsed.sawCr)
            return PassEnd::CrFound;
        if (plan.kind == FileKind::Tab || carry.isEmpty()) {
            appendRows(out, std::move(result.parsed.rows), result.end, total);
            carry = std::move(result.parsed.carry);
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
            PieceAtResult result;
            {
                const std::lock_guard guard(lock);
                if (!results[size_t(joined)])
                    return;
                result = std::move(*results[size_t(joined)]);
                results[size_t(joined)].reset();
            }
            ended = join(joined++, result);
            if (ended)
                stop = true; // the pieces not begun are left
        }
    };

    if (threads == 1) {
        for (qint64 k = 0; k < count && !ended; ++k) {
            readPiece(k);
            joinReady();
        }
    } else {
        const std::thread::id caller = std::this_thread::get_id();
        forEachInParallel(count, [&](qsizetype k) {
            if (stop.load(std::memory_order_relaxed))
                return;
            readPiece(k);
            if (std::this_thread::get_id() == caller)
                joinReady();
        });
        joinReady();
    }
    if (ended)
        return *ended;
    // Grown, truncated or written in place while read: the pieces may hold
    // bytes of both contents.
    const std::optional<FileState> after = plainFileState(opened.descriptor);
    if (expectedBegin != total || !after || !(*after == opened.state))
        return PassEnd::FileChanged;
    return PassEnd::Read;
}
#endif

// One read of the whole file into `out`. `atOffsets`: a plain file whose
// encoding its start settles is read by the threads themselves.
PassEnd readPieces(ByteSource &source, FileKind kind, int fields, bool crForced, bool atOffsets,
                   const ContactReadOptions &options, ParsedRows &out)
{
    const int threads = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const qsizetype pieceBytes = options.pieceBytes > 0
        ? options.pieceBytes
        : std::clamp<qsizetype>(source.size() / (kPiecesPerThread * threads), kSmallestPiece,
                                kLargestPiece);
    const qint64 total = source.size();

    PieceCutter cutter(source, pieceBytes);
    const Plan plan = cutter.plan(kind, fields, crForced, options.encoding);
    if (!decodesInPieces(plan.encoding)) {
        const QString text = decodeContactPiece(cutter.wholeText(), plan.encoding);
        out = kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
        return PassEnd::Read;
    }
#if defined(Q_OS_LINUX)
    // A file that holds more bytes than its size tells (as some file
    // systems' files do) is read to its end as it comes.
    const OpenedFile *opened = atOffsets && plan.settledByStart ? source.openedFile() : nullptr;
    if (opened && cutter.bytesRead() > opened->state.size)
        opened = nullptr;
    if (options.planMade)
        options.planMade(opened != nullptr);
    if (opened)
        return readPiecesAt(*opened, plan, pieceBytes, threads, out);
#else
    Q_UNUSED(atOffsets);
    if (options.planMade)
        options.planMade(false);
#endif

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
            return PassEnd::CrFound;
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
    return PassEnd::Read;
}

ParsedRows readAll(const SourceFactory &makeSource, FileKind kind, int fields,
                   const ContactReadOptions &options)
{
    if (fields < 1 || (kind != FileKind::Csv && kind != FileKind::Tab))
        return {};
    try {
        // A TAB file found to hold a CR only past its start is read again
        // with CR line ends. A file that changed while the threads read it
        // at its offsets is read again from start to end, as it is then:
        // the same open file, so that one replaced meanwhile reads as the
        // file that was opened.
        bool crForced = false;
        bool atOffsets = true;
        std::unique_ptr<ByteSource> source = makeSource();
        for (;;) {
            ParsedRows rows;
            switch (readPieces(*source, kind, fields, crForced, atOffsets, options, rows)) {
            case PassEnd::Read:
                return rows;
            case PassEnd::CrFound:
                crForced = true;
                source = makeSource();
                break;
            case PassEnd::FileChanged:
                atOffsets = false;
                source->rewind();
                break;
            }
        }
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
