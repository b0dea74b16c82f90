#pragma once

#include "files/format/CsvFormat.h"
#include "files/format/FileKind.h"
#include "files/format/ParsedRows.h"
#include "platform/core/TextCodec.h"

#include <QByteArrayView>

#include <memory>

class ReadSource;

// Where the reader cuts a contact file into pieces, and what it makes of one
// piece. Only the reader (ParallelRead.cpp) uses it.
//
// Piece k covers [C(k), C(k + 1)), where C(k) depends only on the file's bytes
// around the nominal boundary bomSize + k * pieceBytes, so that the threads of
// two neighbouring pieces find the same cut without telling each other: the
// first line end at or after the boundary, or (CSV) a line end close behind it
// that looks like a record's end. Where no line end lies between two
// boundaries, the piece is empty: both boundaries cut at the same line end.

// How the whole file is read, decided from its start.
struct ReadPlan
{
    FileKind kind = FileKind::Csv;
    int fields = 1;
    ContactEncoding encoding = ContactEncoding::Gb18030;
    qsizetype bomSize = 0;
    char16_t lineEnd = u'\r'; // TAB only
    bool lineEndGuessed = false; // TAB: LF taken from a start without CR
};

// Bytes [begin, end) of a source, read at their offsets into a buffer that is
// kept for the next piece (so that its memory is touched only once), or seen
// where they lie when the source holds them in memory.
class ByteWindow
{
public:
    ByteWindow(const ReadSource &source, qint64 step);
    ByteWindow(const ByteWindow &) = delete;
    ByteWindow &operator=(const ByteWindow &) = delete;

    qint64 fileSize() const { return m_fileSize; }
    // Holds [begin, end) of the source from now on.
    void load(qint64 begin, qint64 end);
    // The byte at `pos` (at or after the loaded begin), read on as far as
    // needed; -1 at the end of the source.
    int byteAt(qint64 pos)
    {
        if (pos >= m_fileSize)
            return -1;
        if (pos >= m_end)
            extendTo(std::max(pos + 1, m_end + std::max(m_step, m_end - m_begin)));
        return uchar(m_data[pos - m_begin]);
    }
    QByteArrayView bytes(qint64 from, qint64 to);

private:
    void extendTo(qint64 end);

    const ReadSource &m_source;
    const qint64 m_fileSize;
    const qint64 m_step;
    const char *m_data = nullptr;
    std::unique_ptr<char[]> m_buffer;
    qint64 m_capacity = 0;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

struct PieceResult
{
    ParsedRows rows;
    CsvCarry carry;
    qint64 begin = 0;
    qint64 end = 0;
    bool empty = false; // no line end between its boundaries: nothing to join
    bool sawCr = false; // a TAB piece read with LF line ends holds a CR
};

// The pieces of one read of a file: where they lie, and what a thread does
// with one.
class PieceLayout
{
public:
    PieceLayout(const ReadPlan &plan, qint64 fileSize, qint64 pieceBytes);

    qint64 count() const { return m_count; }
    qint64 lookAhead() const;

    // Reads piece k through `window` (one the thread keeps), decodes it and
    // parses it on the guess that it starts a record. Throws
    // FileChangedWhileRead when the bytes are not what they were.
    PieceResult read(qint64 k, ByteWindow &window) const;

private:
    qint64 boundary(qint64 k) const { return m_plan.bomSize + k * m_pieceBytes; }

    const ReadPlan m_plan;
    const qint64 m_fileSize;
    const qint64 m_pieceBytes;
    const qint64 m_count;
};
