#pragma once

#include "files/format/FileKind.h"
#include "files/format/ParsedRows.h"
#include "platform/core/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Reading a contact file on every core. The file is read in pieces, each cut
// just after a line end; every byte that ends a line or a field is below
// 0x30, and no byte of a multi-byte character in either encoding is, so each
// piece decodes on its own, and a worker thread decodes and parses it while
// the next pieces are read. The rows are joined in file order. A CSV piece is
// parsed on the guess that it starts a record outside any quotes; where the
// piece before it ends otherwise (a quoted field with a line break that runs
// across the cut, a record spread over several lines), the piece is parsed
// again in sequence, from where the one before left off.
//
// The rows, `complete` and the errors are exactly those of reading the whole
// file with readContactText and parsing it with readTab or readCsv. Neither
// the whole decoded text nor (for a GB18030 file) all of its bytes are held
// at once: only the pieces in work. After each piece is joined the bytes read
// so far go to reportProgress, on the calling thread.
//
// A plain file on disk whose first block settles its encoding (a byte-order
// mark, or bytes that are no UTF-8) is not read in sequence at all: each
// thread, the calling one included, reads its pieces where they lie in the
// file, into a buffer kept for the next piece. Where a piece begins then
// depends only on the bytes around its nominal start, so that neighbouring
// threads agree on it without waiting for each other. Should the file change
// while it is read so (another size or time once the pieces are done, a piece
// cut short by the file's end, two threads disagreeing on a cut), the same
// open file is read again from start to end as above.

struct ContactReadOptions
{
    // Bytes read at a time, which is also about the size of a piece; 0
    // chooses by the file's size and the number of cores. Tests make it
    // small, so that pieces end inside quoted fields and records.
    qsizetype pieceBytes = 0;
    // Worker threads; 0 takes every core. A file read at its offsets runs
    // on the program's worker threads (platform/core/Parallel.h), every core,
    // unless this is 1: then on the calling thread alone.
    int threads = 0;
    // Tests: called on the calling thread as each read of the whole file
    // has made its plan from the file's start, before the pieces, with
    // whether the threads read them at their offsets themselves. Tests
    // change the file there, and see which reads there were.
    std::function<void(bool atOffsets)> planMade;
    // The encoding the file is read in, instead of the one its bytes
    // suggest: the user's choice, or the one the program wrote it in
    // (files/format/EncodingMemory.h). Its byte-order mark is skipped.
    std::optional<ContactEncoding> encoding;
};

// The rows of the TAB or CSV contact file at `path` (`kind` must be Tab or
// Csv). Throws ProgramError(FileError) when the file cannot be opened or read.
ParsedRows readContactFile(const QString &path, FileKind kind, int fieldsPerRecord,
                           const ContactReadOptions &options = {});

// The same for the bytes of a file held in memory.
ParsedRows readContactBytes(const QByteArray &bytes, FileKind kind, int fieldsPerRecord,
                            const ContactReadOptions &options = {});
