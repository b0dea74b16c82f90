#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class FindPattern;
class GridModel;

// Which contacts a filter shows, without a widget. A row is a contact row of
// the grid (FixedRows()..Rows()-1), its cells the columns after the fixed one.
namespace RowFilter {

// The column that holds a contact's categories (分类项).
inline constexpr int kCategoryColumn = 21;

// The categories a 分类项 cell names: separated by commas, semicolons or 、
// (half- or full-width), each trimmed, empty ones dropped.
QStringList categoriesOf(const QString &cell);
// Every category the list uses, each once, in the order of first use.
QStringList categoriesInList(const GridModel &grid);

// Rows with a contact cell that `pattern` matches (as find matches it).
std::vector<int> rowsMatching(const GridModel &grid, const FindPattern &pattern);
// Rows whose 分类项 names `category` (case and width as typed).
std::vector<int> rowsInCategory(const GridModel &grid, const QString &category);

} // namespace RowFilter
