#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text files of other programs in UTF-32 (with or without a byte-order mark)
// or UTF-16 without one. Text in GB18030 or UTF-8 never holds a NUL byte, and
// any CSV in these encodings does (its commas and line ends are ASCII), so
// NUL bytes tell them apart: a sixteenth of the bytes at least (a CSV in
// UTF-16 has one for every comma and line end), so that a NUL character in
// a text of other programs' UTF-8 (or our own export's) stays a character.

// The text of `bytes` when they are such a file: the first of UTF-32 LE/BE
// and UTF-16 LE/BE (a UTF-32 mark first) whose reading is valid throughout
// and holds no NUL character. Nothing for bytes with fewer NULs, with a
// UTF-8 or UTF-16 mark, or without any (read them as usual). Throws ProgramError(FileError)
// for bytes with NUL bytes that none of them reads.
std::optional<QString> decodeWideText(QByteArrayView bytes);
