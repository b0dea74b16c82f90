#pragma once

#include <QByteArray>
#include <QStringView>

#include <functional>

// Cells in the clipboard form of gnumeric (application/x-gnumeric): its own
// range of cells, each a string (so gnumeric keeps 0571… and 18-digit numbers
// as typed, which it would read from HTML or plain text as numbers), in a
// text-formatted region.
namespace ClipboardGnumeric {

QByteArray encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell);

} // namespace ClipboardGnumeric
