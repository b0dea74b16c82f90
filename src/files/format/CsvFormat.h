#pragma once

#include "files/format/ParsedRows.h"

#include <QString>
#include <QStringView>

#include <span>

// The comma-separated contact file, as text (TextCodec turns it into bytes).
//
// Written: per record, every field in double quotes, a comma between fields,
// CR LF after the last one; no header, no byte-order mark. A double quote
// inside a cell is doubled ("a""b"), so that every cell text reads back
// unchanged.
//
// Read: the text is a stream of fields in which line ends (CR LF, CR or LF)
// separate fields just as commas do; a record is exactly `fieldsPerRecord`
// fields, whatever the lines. Per field: leading spaces are skipped; a field
// that then starts with a double quote runs to the closing quote (line ends
// included, "" standing for one quote) and whatever follows it up to the next
// comma or line end is dropped; any other field runs to the next comma or line
// end, trailing spaces removed, and is kept as the text it is (no number
// guessing: 007 stays 007). The end of the text is tested only between
// records: when it comes inside a record (the next field is missing, or a
// quoted field is never closed) the read is incomplete, and the cut record is
// kept with its missing fields empty. An empty text gives no rows.
//
// `rows` hold the fields of a record in cells 0 .. fieldsPerRecord - 1; cells
// beyond are ignored, missing ones are empty. fieldsPerRecord is at least 1.

// The bytes of the text for `rows` (ContactTextWriters.h) as
// encodeContactPiece gives them,
// formatted and encoded in one pass and written at `out`, which must have room
// for 4 * (storageSize() + 3 * fieldsPerRecord + 2) bytes per row, plus 4.
// Returns the end of the bytes.
char *appendCsvBytes(char *out, std::span<const PackedRow> rows, int fieldsPerRecord);

ParsedRows readCsv(QStringView text, int fieldsPerRecord);

// Reading a CSV text piece by piece, each piece cut just after an LF (so
// that no line end is split) except the last one. What a piece leaves
// unfinished goes on in the next: the fields of a record begun, and a quoted
// field whose closing quote lies beyond the piece.
struct CsvCarry
{
    PackedRowBuilder record;
    // The unread text of a field begun, from its start; the next piece
    // continues it, so it goes in front of that piece's text.
    QString field;

    bool isEmpty() const { return record.cellCount() == 0 && field.isEmpty(); }
};

// Reads the records of `text` into out.rows, going on from `carry` (which
// must have been emptied of `field`: its text goes in front of `text`) and
// leaving in it what the piece does not finish. With `last` the piece ends
// the text: the rows then are exactly those readCsv gives for the whole, and
// out.complete is set as readCsv sets it. An empty carry and a piece that
// starts a record read as readCsv would read the piece alone.
void readCsvPiece(QStringView text, int fieldsPerRecord, CsvCarry &carry, bool last,
                  ParsedRows &out);
