#pragma once

#include "files/format/ParsedRows.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>

// Whole contact files on disk: read, decode and parse; format, encode and
// write. No widget is involved, so the window, the tests and the benchmark
// all go through the same code.
//
// Every failure (a file that cannot be opened or read, a folder or file that
// may not be written, a write or rename that fails, a text conversion that
// fails, memory running out) is a ProgramError of code FileError; nothing is
// ever half-written, because a save goes to a temporary file beside the target
// that replaces it only once complete.
//
// A save never holds the whole file at once: the rows are formatted and
// encoded in pieces of bounded size on several threads, a few pieces ahead of
// the one being written, and every piece's bytes are checked before they go to
// the file. So any list that fits in memory also saves, however large.

// The decoded text of the whole file at `path`. Nothing is returned unless the
// whole file was read and decoded.
QString readContactText(const QString &path);

// Writes `text`, encoded for a contact file, to `path`. A target that exists
// but is no plain file, and a file or folder that nobody may write to, are
// refused before anything is written. A symbolic link is followed: the file it
// leads to is judged and replaced, and the link stays a link.
void writeContactText(const QString &path, QStringView text);

// Writes `bytes` as they are to `path`, judged, followed through links and
// replaced whole exactly as writeContactText does: for files in other formats.
void writeFileBytes(const QString &path, QByteArrayView bytes);

// The rows of a TAB or CSV contact file of `fieldsPerRecord` fields. A file
// that cannot be read or decoded throws before anything is parsed.
ParsedRows readTabFile(const QString &path, int fieldsPerRecord);
ParsedRows readCsvFile(const QString &path, int fieldsPerRecord);

// Writes the rows as a TAB or CSV contact file, as writeContactText writes.
void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord);
void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord);

// Test seam: the two conversion steps of the file layer. `encodePiece` turns
// one piece of a save's text into bytes (encodeContactPiece; it runs on worker
// threads, several pieces at once; while it is set, a save of rows formats
// each piece as text and hands it over, instead of formatting and encoding in
// one pass); `decodeFile` turns the bytes read by an
// open into text (decodeContactFile). A test replaces them to make a save's
// encoder fail or return short bytes, or a save or an open run out of memory
// (throw std::bad_alloc), without needing a list of hundreds of megabytes; the
// file layer's own checks then have to catch it. An empty function stands for
// the real step. Set it only while no file is being read or written, and put
// the real steps back (setContactFileStepsForTesting({})) after the test.
struct ContactFileSteps
{
    std::function<QByteArray(QStringView)> encodePiece;
    std::function<QString(QByteArrayView)> decodeFile;
};
void setContactFileStepsForTesting(ContactFileSteps steps);
