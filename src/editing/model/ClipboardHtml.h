#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// Cells as an HTML table on the clipboard, the form spreadsheets exchange:
// written so that each cell is taken as text (the number format "@" as
// Excel's mso-number-format and LibreOffice's sdnum name it), so a pasted
// 0571… or 18-digit 身份证 stays as typed; read so that a cell holding line
// breaks stays one cell.
namespace ClipboardHtml {

// A block of `rows` by `cols` cells as an HTML document; line breaks in a
// cell become <br>.
QString encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell);

// The cells of the first table in `html`, row by row (rows may differ in
// length); none when there is no table. <br> and paragraphs inside a cell
// are line breaks (LF), the breaks and indentation of the HTML source are
// blanks, entities are decoded; a cell of one <br> alone, as spreadsheets
// write an empty one, is empty. A cell spanning columns is followed by
// empty ones. Linear in the length of the text.
std::vector<QStringList> decode(QStringView html);

} // namespace ClipboardHtml
