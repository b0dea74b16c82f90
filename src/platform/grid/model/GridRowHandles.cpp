// The grid model's whole-row operations for undo and redo.
#include "platform/grid/model/GridModel.h"

#include "platform/grid/model/GridErrors.h"
#include "platform/grid/model/GridSort.h"

#include <algorithm>
#include <numeric>

void GridModel::setBodyRow(int row, PackedRow body)
{
    checkRow(row);
    m_cells.setBody(row, std::move(body));
    contentsChanged();
}

void GridModel::swapBodyRows(std::span<const int> rows, std::span<PackedRow> bodies)
{
    if (rows.size() != bodies.size())
        throwGridError(ProgramError::InvalidRowValue);
    if (rows.empty())
        return;
    if (rows.front() < m_fixedRows || rows.back() >= Rows())
        throwGridError(ProgramError::InvalidRowValue);
    m_cells.swapBodies(rows, bodies);
    contentsChanged();
}

void GridModel::insertRowKeepingFixedCols(int row, PackedRow body, const QString &lastFixedText)
{
    if (row < 0 || row > Rows() || m_fixedCols != 1)
        throwGridError(ProgramError::InvalidRowValue);
    m_cells.insertBodyKeepingHeads(row, std::move(body), lastFixedText);
    filterRowsInserted({row});
    geometryChanged();
    contentsChanged();
}

void GridModel::permuteRows(int firstRow, const std::vector<int> &order)
{
    if (order.empty())
        return;
    checkRow(firstRow);
    checkRow(firstRow + int(order.size()) - 1);
    m_cells.permute(firstRow, order);
    filterRowsPermuted(firstRow, order);
    contentsChanged();
}

std::vector<int> GridModel::sortRows(int firstRow, int lastRow, int firstKey, int lastKey, bool descending)
{
    checkRow(firstRow);
    checkRow(lastRow);
    checkCol(firstKey);
    checkCol(lastKey);
    if (lastRow <= firstRow)
        return {};
    const int count = lastRow - firstRow + 1;
    if (!descending) {
        std::vector<int> order = genericSortOrder(m_cells, firstRow, lastRow, firstKey, lastKey);
        m_cells.permute(firstRow, order);
        filterRowsPermuted(firstRow, order);
        contentsChanged();
        return order;
    }
    // The stable ascending order of the rows taken bottom up, read backwards,
    // is descending with equal keys in their old order.
    std::vector<int> step(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    m_cells.reverse(firstRow, lastRow);
    std::vector<int> ascending;
    try {
        ascending = genericSortOrder(m_cells, firstRow, lastRow, firstKey, lastKey);
    } catch (...) {
        // Out of memory: the rows go back to their order, and the failure
        // on to the command.
        m_cells.reverse(firstRow, lastRow);
        throw;
    }
    // Row i now holds old row count-1-i; row i takes current row
    // ascending[count-1-i], which is old row count-1-ascending[count-1-i].
    for (int i = 0; i < count; ++i) {
        step[size_t(i)] = ascending[size_t(count - 1 - i)];
        order[size_t(i)] = count - 1 - step[size_t(i)];
    }
    try {
        m_cells.permute(firstRow, step);
    } catch (...) {
        m_cells.reverse(firstRow, lastRow);
        throw;
    }
    filterRowsPermuted(firstRow, order);
    contentsChanged();
    return order;
}

void GridModel::setSortIndicator(int col, bool descending)
{
    if (col == m_sortIndicatorCol && descending == m_sortIndicatorDescending)
        return;
    m_sortIndicatorCol = col;
    m_sortIndicatorDescending = descending;
    contentsChanged();
}
