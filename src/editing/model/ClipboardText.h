#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <span>
#include <vector>

class PackedRow;

// Cells as the clipboard carries them between this program, spreadsheets and
// text editors: fields separated by Tab, rows by CR LF. A cell holding a Tab,
// a CR, an LF or a double quote is written in the quoted form spreadsheets
// read ("a ""b""" for a "b"); every other cell is written as it is.
namespace ClipboardText {

// A block of `rows` by `cols` cells, `cell(r, c)` giving each text, as
// clipboard text; no line break after the last row.
QString encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell);
QString encode(const std::vector<QStringList> &rows);
// The same text for cells [firstCell, firstCell + cols) of packed rows (cells
// past a row's stored ones read empty). Long blocks are made in pieces on
// the thread engine; the text is the one the cell-by-cell encode makes.
QString encode(std::span<const PackedRow> rows, int firstCell, int cols);

// Clipboard text as rows of fields. Rows end at CR LF, LF or CR (outside
// quotes); one line break at the very end ends the last row and makes no
// empty row. A field that starts with a quote is read in the quoted form up
// to its closing quote; a quote that is never closed is an ordinary
// character, so a stray quote cannot swallow the rest of the text.
std::vector<QStringList> decode(QStringView text);

// The same reading, row by row without a string per field: `visit` gets each
// row's fields, views valid during the call only, and returns false to stop.
using RowVisitor = std::function<bool(const std::vector<QStringView> &fields)>;
void forEachRow(QStringView text, const RowVisitor &visit);

// Whether the text is one row of one field (a line break after it allowed),
// and that field.
bool isSingleValue(QStringView text, QString *value);

// Whether `cell` needs the quoted form.
bool needsQuotes(QStringView cell);

} // namespace ClipboardText
