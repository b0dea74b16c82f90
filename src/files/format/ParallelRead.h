#pragma once

#include "files/format/FileKind.h"
#include "platform/core/PackedRow.h"
#include "platform/core/ProgramError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Reading a contact file on every core. The rows and the errors are exactly
// those of decoding the whole file with decodeContactFile and parsing the
// text with readTab or readCsv (a text that ends inside a record is a
// CutShortRead); but neither the whole text nor
// (for a file whose start settles its encoding) all of its bytes are held at
// once, only the pieces in work. After each piece is joined the bytes read so
// far go to reportProgress, on the calling thread.
//
// The file's state (device, inode, size, modification and change time) is
// compared before and after each read of its whole content. A file that
// changed meanwhile (written in place, truncated, grown) is read again once,
// as it is then; when it changed again the read fails. A file replaced by
// another meanwhile reads as the one that was opened. A read that ends
// between the CR and the LF of a file whose lines end with CR LF is cut
// short too.

struct ContactReadOptions
{
    // Bytes of a piece, the unit a thread reads and parses at a time; 0
    // chooses by the file's size and the threads. Tests make it small, so
    // that pieces end inside quoted fields and records.
    qsizetype pieceBytes = 0;
    // The most threads that read at once, the calling one included; 0 takes
    // every thread the program's engine has (platform/core/Parallel.h).
    int threads = 0;
    // Tests: called on the calling thread as each read of the whole file
    // has made its plan from the file's start, with whether the file is read
    // where its bytes lie (else it was taken into memory whole first).
    std::function<void(bool atOffsets)> planMade;
    // Tests: called once in each read of the whole file, on the calling
    // thread, when about half of the file has been read. A test changes the
    // file there.
    std::function<void()> halfway;
};

// The failure of a read whose file ends inside a record (the next field is
// missing, a quoted field is never closed): a FileError that keeps every row
// read, the cut one included (its missing fields empty), so that the caller
// can keep them as a failed read keeps them.
class CutShortRead : public ProgramError
{
public:
    CutShortRead(std::vector<PackedRow> rows, QString detail)
        : ProgramError(FileError, QStringLiteral("the file ends inside a record"), std::move(detail)),
          m_rows(std::move(rows))
    {}

    std::vector<PackedRow> &rows() { return m_rows; }

private:
    std::vector<PackedRow> m_rows;
};

// The rows of the TAB or CSV contact file at `path` (`kind` must be Tab or
// Csv), field k of a record at cell k - 1. Throws CutShortRead as above, and
// ProgramError(FileError) when the file cannot be opened or read, or changed
// twice while it was read; the message is the system's reason, the detail
// the path with it.
std::vector<PackedRow> readContactFile(const QString &path, FileKind kind, int fieldsPerRecord,
                                       const ContactReadOptions &options = {});

// The same for the bytes of a file held in memory.
std::vector<PackedRow> readContactBytes(const QByteArray &bytes, FileKind kind, int fieldsPerRecord,
                                        const ContactReadOptions &options = {});
