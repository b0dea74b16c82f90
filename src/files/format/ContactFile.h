#pragma once

#include "files/format/ParsedRows.h"

#include <QString>

#include <span>

// Whole contact files on disk: read, decode and parse; format, encode and
// write. No widget is involved, so the window, the tests and the benchmark
// all go through the same code.
//
// Every failure (a file that cannot be opened or read, a folder or file that
// may not be written, a write or rename that fails) is a ProgramError of code
// FileError; nothing is ever half-written, because a save goes to a temporary
// file beside the target that replaces it only once complete.

// The decoded text of the whole file at `path`.
QString readContactText(const QString &path);

// Writes `text`, encoded for a contact file, to `path`. A target that exists
// but is no plain file, and a file or folder that nobody may write to, are
// refused before anything is written.
void writeContactText(const QString &path, const QString &text);

// The rows of a TAB or CSV contact file of `fieldsPerRecord` fields.
ParsedRows readTabFile(const QString &path, int fieldsPerRecord);
ParsedRows readCsvFile(const QString &path, int fieldsPerRecord);

// Writes the rows as a TAB or CSV contact file.
void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord);
void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord);
