#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QMimeData;

// The list's cells on the system clipboard. A copy offers them three ways:
// tab-separated text (for text editors and for the list itself), an HTML
// table whose cells spreadsheets take as text (so 0571… and 18-digit
// numbers keep every digit), and a mark that the copy is the list's own.
// Very large blocks go as text alone.
QMimeData *cellsMimeData(int rows, int cols, const std::function<QStringView(int row, int col)> &cell);

// The cells a paste takes, as tab-separated text: a spreadsheet's HTML
// table when it offers one (its cells with line breaks stay whole), else the
// text; the list's own copy is read from its text, which holds every cell
// exactly.
QString clipboardCellsText(const QMimeData *data);
