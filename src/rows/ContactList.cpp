#include "rows/ContactList.h"

#include "platform/core/PackedRow.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

namespace {

int clampRow(const FlexGrid &grid, int row)
{
    return std::clamp(row, std::min(grid.FixedRows(), grid.Rows() - 1), grid.Rows() - 1);
}

int clampCol(const FlexGrid &grid, int col)
{
    return std::clamp(col, std::min(grid.FixedCols(), grid.Cols() - 1), grid.Cols() - 1);
}

} // namespace

ContactList::ContactList(FlexGrid &grid, std::function<void()> showPosition)
    : m_grid(grid), m_showPosition(std::move(showPosition))
{
}

GridSpot ContactList::spot() const
{
    return {m_grid.Row(), m_grid.Col(), m_grid.RowSel(), m_grid.ColSel()};
}

void ContactList::placeCursor(const GridSpot &spot)
{
    m_grid.setRow(clampRow(m_grid, spot.row));
    m_grid.setCol(clampCol(m_grid, spot.col));
    m_grid.setRowSel(clampRow(m_grid, spot.rowSel));
    m_grid.setColSel(clampCol(m_grid, spot.colSel));
    m_grid.scrollCurrentCellIntoView();
    showPosition();
}

void ContactList::showPosition() const
{
    if (m_showPosition)
        m_showPosition();
}

bool ContactList::isNewEmptyList() const
{
    return m_grid.Rows() == 2 && isBlankRow(m_grid.bodyRow(1));
}

bool isBlankRow(const PackedRow &row)
{
    return row.textSize() == 0;
}
