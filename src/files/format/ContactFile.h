#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>

// Whole contact files written to disk: formatted, encoded and written (they
// are read by ParallelRead.h). No widget is involved, so the window, the
// tests and the benchmark all go through the same code.
//
// Every failure (a folder or file that may not be written, a write, sync,
// close or rename that fails, a text conversion that fails, memory running
// out) is a ProgramError of code FileError, with the system's reason as
// message and the path with it as detail; nothing is ever half-written,
// because a save goes to a temporary file beside the target that replaces it
// only once complete.
//
// A save never holds the whole file at once, so any list that fits in memory
// also saves, however large.

struct ContactWriteOptions
{
    // Text units of a piece, the unit a thread formats and encodes at a time
    // (the first pieces are smaller); 0 takes the size a large list saves
    // fastest with. Tests make it small, so that a few hundred rows are
    // written in many pieces, measured and made on several threads.
    qsizetype pieceUnits = 0;
    // The most threads that make pieces at once, besides the writing one; 0
    // takes every thread of the program's engine (platform/core/Parallel.h).
    int threads = 0;
};

// Writes the rows as a TAB or CSV contact file to `path`, encoded for a
// contact file. A target that exists but is no plain file, and a file or
// folder that nobody may write to, are refused before anything is written. A
// symbolic link is followed: the file it leads to is judged and replaced, and
// the link stays a link. The new file keeps the old one's permissions, and
// its owner and group where the process may give them; it is on the disk
// (synced, closed, both checked) before it takes the old one's place.
void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord,
                  const ContactWriteOptions &options = {});
void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord,
                  const ContactWriteOptions &options = {});

// Writes `bytes` as they are to `path`, judged, followed through links and
// replaced whole exactly as writeCsvFile does: for files in other formats.
void writeFileBytes(const QString &path, QByteArrayView bytes);
// The same for bytes made in pieces: fillPiece(i, buffer) puts the bytes of
// piece i into `buffer` (any size; it holds an older piece's bytes) on the
// engine's workers, at most `threads` at once (0: every one), while the
// pieces before it are written, in order, as a save writes its own.
void writeFilePieces(const QString &path, qsizetype pieceCount, int threads,
                     const std::function<void(qsizetype, QByteArray &)> &fillPiece);

// Test seam: the conversion step of a save. `encodePiece` turns one piece of
// a save's text into bytes (encodeContactPiece; it runs on worker threads,
// several pieces at once; while it is set, a save of rows formats each piece
// as text and hands it over, instead of formatting and encoding in one pass).
// A test replaces it to make a save's encoder fail or return short bytes, or
// run out of memory (throw std::bad_alloc), without needing a list of
// hundreds of megabytes; the file layer's own checks then have to catch it.
// `syncFile` and `closeFile` stand for fdatasync(2) and close(2) of the new
// file before its commit, for every save and every writeFileBytes: a test
// makes them fail (return -1 with errno set, as a disk or NFS does with EIO
// or EDQUOT) and the save must fail with the old file untouched.
// An empty function stands for the real step. Set it only while no file is
// being written, and put the real steps back
// (setContactFileStepsForTesting({})) after the test.
struct ContactFileSteps
{
    std::function<QByteArray(QStringView)> encodePiece;
    std::function<int(int fd)> syncFile;
    std::function<int(int fd)> closeFile;
};
void setContactFileStepsForTesting(ContactFileSteps steps);
