#pragma once

#include "platform/core/PackedRow.h"

#include <QStringView>

#include <vector>

// Clipboard text (ClipboardText.h) read into packed rows on the thread
// engine, the way a file is read: the text cut into pieces at row breaks
// that lie outside every quoted field, each piece read on a thread of its
// own, the pieces' rows joined in order. The rows are those that
// ClipboardText::forEachRow reads from the whole text, field for field.
namespace ClipboardPieces {

struct PastedRows
{
    // One per row of the text: `leadingCells` empty cells, then the row's
    // first fields, at most `maxFields` of them (so every row holds at
    // least leadingCells + 1 cells).
    std::vector<PackedRow> rows;
    int widest = 0;       // the most fields a row gave, at most maxFields
    qint64 dropped = 0;   // fields past maxFields, in all rows
};

// `pieceUnits`: the units of text a piece takes at most before its cut;
// 0 chooses by the text's size and the engine's threads (one piece for a
// short text or a single thread). Tests make it small.
PastedRows readRows(QStringView text, int leadingCells, int maxFields, qsizetype pieceUnits = 0);

// Where the pieces of `text` begin: 0 first, then for every nominal
// boundary k * pieceUnits the end of the first row break at or after it
// that lies outside quoted fields (after the LF of a CR LF); the text's
// size where none follows. Ascending; equal cuts give empty pieces.
std::vector<qsizetype> rowCuts(QStringView text, qsizetype pieceUnits);

} // namespace ClipboardPieces
