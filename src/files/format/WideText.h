#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text files of other programs in UTF-32 (with or without a byte-order mark)
// or UTF-16 without one. Text in GB18030 or UTF-8 never holds a NUL byte, and
// any CSV in these encodings does (its commas and line ends are ASCII), so
// NUL bytes tell them apart.

// The text of `bytes` when they are such a file: the first of UTF-32 LE/BE
// and UTF-16 LE/BE (a UTF-32 mark first) whose reading is valid throughout
// and holds no NUL character. Nothing for bytes without a NUL byte and
// without a UTF-32 mark (read them as usual). Throws ProgramError(FileError)
// for bytes with NUL bytes that none of them reads.
std::optional<QString> decodeWideText(QByteArrayView bytes);
