#include "find/model/RowFilter.h"

#include "find/model/FindPattern.h"
#include "platform/grid/model/GridModel.h"

#include <QRegularExpression>
#include <QSet>

namespace RowFilter {

QStringList categoriesOf(const QString &cell)
{
    static const QRegularExpression separators(QStringLiteral("[,;，；、]"));
    QStringList categories;
    for (const QString &part : cell.split(separators, Qt::SkipEmptyParts)) {
        const QString category = part.trimmed();
        if (!category.isEmpty())
            categories << category;
    }
    return categories;
}

QStringList categoriesInList(const GridModel &grid)
{
    QStringList categories;
    QSet<QString> seen;
    if (grid.Cols() <= kCategoryColumn)
        return categories;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        const QStringView cell = grid.cellView(r, kCategoryColumn);
        if (cell.isEmpty())
            continue;
        for (const QString &category : categoriesOf(cell.toString())) {
            if (!seen.contains(category)) {
                seen.insert(category);
                categories << category;
            }
        }
    }
    return categories;
}

std::vector<int> rowsMatching(const GridModel &grid, const FindPattern &pattern)
{
    std::vector<int> rows;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        for (int c = grid.FixedCols(); c < grid.Cols(); ++c) {
            const QStringView cell = grid.cellView(r, c);
            if (!cell.isEmpty() && pattern.matches(cell)) {
                rows.push_back(r);
                break;
            }
        }
    }
    return rows;
}

std::vector<int> rowsInCategory(const GridModel &grid, const QString &category)
{
    std::vector<int> rows;
    const QString wanted = category.trimmed();
    if (grid.Cols() <= kCategoryColumn || wanted.isEmpty())
        return rows;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        const QStringView cell = grid.cellView(r, kCategoryColumn);
        if (cell.contains(wanted) && categoriesOf(cell.toString()).contains(wanted))
            rows.push_back(r);
    }
    return rows;
}

} // namespace RowFilter
