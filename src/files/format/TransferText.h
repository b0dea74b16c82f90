#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

// Bytes of import and export files on disk, and their text.
//
// Reading and writing throw ProgramError (FileError) whose message says in a
// few words why, for the failure message of the command. A write goes to a
// temporary file that replaces the target only once complete.
QByteArray readTransferFile(const QString &path);
void writeTransferFile(const QString &path, const QByteArray &bytes);
// The same for a file made in pieces: fillPiece(i, buffer) puts the bytes of
// piece i into `buffer` on the engine's workers, at most `threads` at once
// (0: every one), while the pieces before it are written, in order. Running
// out of memory there is std::bad_alloc, as where the bytes are made first.
void writeTransferPieces(const QString &path, qsizetype pieceCount, int threads,
                         const std::function<void(qsizetype, QByteArray &)> &fillPiece);

// Text in the character set a vCard property names ("UTF-8", "GB18030",
// "GBK", "GB2312", "BIG5", ...). With no name, or a name no decoder knows, the
// bytes are taken as UTF-8 when they are valid UTF-8, else as GB18030.
QString decodeCharset(QByteArrayView bytes, QByteArrayView charset = {});


// UTF-8 with a byte-order mark, as spreadsheets expect it.
QByteArray utf8WithBom(const QString &text);

// Import and export files are read and written in chunks of this many
// contacts on every core, the chunks then joined in order.
constexpr std::size_t kTransferRowsPerChunk = 4096;

// The parts one after the other.
QByteArray joinedBytes(const std::vector<QByteArray> &parts);
std::vector<PackedRow> joinedRows(std::vector<std::vector<PackedRow>> parts);
