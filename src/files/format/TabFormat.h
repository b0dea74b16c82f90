#pragma once

#include "files/format/ParsedRows.h"

#include <QString>
#include <QStringView>

#include <span>

// The tab-separated contact file, as text (TextCodec turns it into bytes).
//
// Written: the contact text block (the fields of a record joined by Tab,
// records joined by CR, nothing after the last one) followed by CR LF. No
// quoting: a Tab or CR inside a cell is written as it is, and reads back as a
// cell or record boundary; so does an LF that starts a record after the first
// (it joins the CR before it into one line end). No rows give an empty text,
// so that a list without contacts is saved as an empty file.
//
// Read: a line ends at CR or CR LF; a lone LF stays in the cell text, except
// in a text without any CR, whose lines end at LF. The last line may end
// without a line end; a line end at the very end adds no row. Every line,
// empty ones included, is one row, split at Tabs into the fields: pieces past
// `fieldsPerRecord` are dropped, missing ones are empty, spaces are kept. A
// TAB read is always complete; an empty text gives no rows.
//
// `rows` hold the fields of a record in cells 0 .. fieldsPerRecord - 1; cells
// beyond are ignored, missing ones are empty. fieldsPerRecord is at least 1.

// The bytes of the text for `rows` (ContactTextWriters.h) as
// encodeContactPiece gives them, in one pass, written at `out` (room as for
// appendCsvBytes); returns their end.
char *appendTabBytes(char *out, std::span<const PackedRow> rows, int fieldsPerRecord);

ParsedRows readTab(QStringView text, int fieldsPerRecord);

// Reading a TAB text piece by piece: the line end (CR, or LF in a text
// without any CR) is chosen for the whole text, and each piece ends just
// after a line end (after the LF of a CR LF), except the last. The pieces'
// rows, one after the other, are those readTab gives for the whole.
void readTabPiece(QStringView text, int fieldsPerRecord, char16_t lineEnd, ParsedRows &out);
