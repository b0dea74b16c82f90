#include "files/format/PieceCuts.h"

#include "files/format/ReadSource.h"
#include "files/format/TabFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes looked at around a CSV line end to judge whether it ends a record:
// the quotes before its CR and after its LF, so many at most.
constexpr qint64 kQuoteRunReach = 64;
// How many line ends after the first one past a boundary are looked at for
// one that ends a record the way our writer ends it.
constexpr int kRecordEndSearch = 16;
// Behind the first line end after a boundary, the stretch in which a CSV cut
// looks for a record end (at most kRecordEndSearch line ends).
constexpr qint64 kRecordEndReach = 16 << 10;

// Whether a piece may end just after byte i: after a line end that splits
// nothing. For CSV any LF will do (the reading checks its guesses); for TAB
// the one line end of the file, a CR together with its LF.
bool endsPieceAt(const ReadPlan &plan, ByteWindow &file, qint64 i)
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

// The first i in [from, to) where a piece may end just after byte i; -1 when
// there is none.
qint64 firstPieceEnd(const ReadPlan &plan, ByteWindow &file, qint64 from, qint64 to)
{
    for (qint64 i = from; i < to; ++i) {
        const int byte = file.byteAt(i);
        if ((byte == '\n' || byte == '\r') && endsPieceAt(plan, file, i))
            return i;
    }
    return -1;
}

qint64 quoteRun(ByteWindow &file, qint64 from, int step)
{
    qint64 run = 0;
    for (qint64 i = from; i >= 0 && run < kQuoteRunReach && file.byteAt(i) == '"'; i += step)
        ++run;
    return run;
}

// Whether the LF at `lf` ends a record as our writer ends it: an odd run of
// quotes (the closing one, after doubled ones) before CR LF, and an odd run
// after it (the next record's opening quote) or nothing. A line break inside
// a quoted cell has an even run on either side. The runs are cut at
// kQuoteRunReach, so that the judgement needs only the bytes close by.
bool looksLikeRecordEnd(ByteWindow &file, qint64 lf)
{
    if (lf < 1 || file.byteAt(lf - 1) != '\r' || quoteRun(file, lf - 2, -1) % 2 == 0)
        return false;
    return lf + 1 == file.fileSize() || quoteRun(file, lf + 1, 1) % 2 == 1;
}

// The cut for the boundary `from`: just after the first line end at or after
// it, or for CSV after the first of the line ends close behind that one which
// looks like a record's end. Depending on the first line end alone, the cuts
// never go backwards as the boundary moves on.
qint64 cutAt(const ReadPlan &plan, ByteWindow &file, qint64 from)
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

} // namespace

ByteWindow::ByteWindow(const ReadSource &source, qint64 step)
    : m_source(source), m_fileSize(source.size()), m_step(std::max<qint64>(step, 64))
{
    m_data = source.memory();
}

void ByteWindow::load(qint64 begin, qint64 end)
{
    if (m_source.memory()) {
        m_begin = 0;
        m_end = m_fileSize;
        return;
    }
    m_begin = begin;
    m_end = begin;
    extendTo(end);
}

QByteArrayView ByteWindow::bytes(qint64 from, qint64 to)
{
    extendTo(to);
    return QByteArrayView(m_data + (from - m_begin), to - from);
}

void ByteWindow::extendTo(qint64 end)
{
    end = std::min(end, m_fileSize);
    if (end <= m_end)
        return;
    const qint64 needed = end - m_begin;
    if (needed > m_capacity) {
        const qint64 capacity = std::max(needed, m_capacity * 2);
        auto buffer = std::make_unique_for_overwrite<char[]>(size_t(capacity));
        if (m_end > m_begin)
            std::memcpy(buffer.get(), m_buffer.get(), size_t(m_end - m_begin));
        m_buffer = std::move(buffer);
        m_data = m_buffer.get();
        m_capacity = capacity;
    }
    m_source.readAt(m_buffer.get() + (m_end - m_begin), m_end, end - m_end);
    m_end = end;
}

PieceLayout::PieceLayout(const ReadPlan &plan, qint64 fileSize, qint64 pieceBytes)
    : m_plan(plan), m_fileSize(fileSize), m_pieceBytes(pieceBytes),
      m_count(std::max<qint64>(1, (fileSize - plan.bomSize + pieceBytes - 1) / pieceBytes))
{}

qint64 PieceLayout::lookAhead() const
{
    return std::min<qint64>(m_pieceBytes, 4096) + kQuoteRunReach + 2;
}

PieceResult PieceLayout::read(qint64 k, ByteWindow &window) const
{
    PieceResult result;
    const bool last = k + 1 == m_count;
    const qint64 from = boundary(k);
    const qint64 to = last ? m_fileSize : boundary(k + 1);
    window.load(std::max<qint64>(0, from - kQuoteRunReach - 2), std::min(m_fileSize, to + lookAhead()));
    if (k > 0 && !last && firstPieceEnd(m_plan, window, from, to) < 0) {
        // Both boundaries cut at the same line end, somewhere after.
        result.empty = true;
        return result;
    }
    result.begin = k == 0 ? from : cutAt(m_plan, window, from);
    result.end = last ? m_fileSize : cutAt(m_plan, window, to);
    if (result.end < result.begin)
        throw FileChangedWhileRead{};
    const QByteArrayView bytes = window.bytes(result.begin, result.end);
    const QString text = decodeContactPiece(bytes, m_plan.encoding);
    if (m_plan.kind == FileKind::Csv) {
        readCsvPiece(text, m_plan.fields, result.carry, last, result.rows);
    } else {
        readTabPiece(text, m_plan.fields, m_plan.lineEnd, result.rows);
        result.sawCr = m_plan.lineEndGuessed && bytes.contains('\r');
    }
    return result;
}
