#include "platform/grid/model/GridNavigation.h"

#include "platform/grid/model/GridModel.h"

#include <algorithm>

namespace {

// Scrollable rows that fit fully in the view from TopRow down, at least one.
int rowsPerPage(const GridModel &grid)
{
    int avail = grid.viewportHeight();
    for (int r = 0; r < grid.FixedRows(); ++r)
        avail -= grid.RowHeight(r);
    int rows = 0;
    for (int r = grid.nextShownRow(grid.TopRow()); r < grid.Rows(); r = grid.nextShownRow(r + 1)) {
        avail -= grid.RowHeight(r);
        if (avail < 0)
            break;
        ++rows;
    }
    return std::max(1, rows);
}

} // namespace

CellPos moveCursor(const GridModel &grid, CursorAction action)
{
    const CellPos current{grid.Row(), grid.Col()};
    const int firstRow = grid.FixedRows();
    const int firstCol = grid.FixedCols();
    const int lastRow = grid.Rows() - 1;
    const int lastCol = grid.Cols() - 1;
    if (lastRow < firstRow || lastCol < firstCol)
        return current;

    // A cursor that code put into a fixed row or column comes out on the
    // first step towards the scrollable cells.
    auto vertical = [&](int row) { return CellPos{std::clamp(row, firstRow, lastRow), current.col}; };
    auto horizontal = [&](int col) { return CellPos{current.row, std::clamp(col, firstCol, lastCol)}; };

    if (grid.isRowFiltered()) {
        // Up and down go over the shown rows only, a page is a page of them.
        const int firstShown = grid.nextShownRow(firstRow);
        const int lastShown = grid.previousShownRow(lastRow);
        if (firstShown > lastRow)
            return current;
        const int index = grid.scrollIndexOfRow(current.row);
        const int lastIndex = grid.scrollIndexOfRow(lastShown);
        auto toIndex = [&](int i) {
            return CellPos{grid.rowAtScrollIndex(std::clamp(i, firstRow, lastIndex)), current.col};
        };
        switch (action) {
        case CursorAction::Up: {
            const int above = grid.previousShownRow(current.row - 1);
            return above >= firstRow ? CellPos{above, current.col} : current;
        }
        case CursorAction::Down: {
            const int below = grid.nextShownRow(current.row + 1);
            return below <= lastRow ? CellPos{below, current.col} : current;
        }
        case CursorAction::PageUp:
            return current.row > firstShown ? toIndex(index - rowsPerPage(grid)) : current;
        case CursorAction::PageDown:
            return current.row < lastShown ? toIndex(index + rowsPerPage(grid)) : current;
        case CursorAction::CtrlHome:
            return CellPos{firstShown, firstCol};
        case CursorAction::CtrlEnd:
            return CellPos{lastShown, lastCol};
        default:
            break;
        }
    }

    switch (action) {
    case CursorAction::Left:
        return current.col > firstCol ? horizontal(current.col - 1) : current;
    case CursorAction::Right:
        return current.col < lastCol ? horizontal(current.col + 1) : current;
    case CursorAction::Up:
        return current.row > firstRow ? vertical(current.row - 1) : current;
    case CursorAction::Down:
        return current.row < lastRow ? vertical(current.row + 1) : current;
    case CursorAction::PageUp:
        return current.row > firstRow ? vertical(current.row - rowsPerPage(grid)) : current;
    case CursorAction::PageDown:
        return current.row < lastRow ? vertical(current.row + rowsPerPage(grid)) : current;
    case CursorAction::Home:
        return horizontal(firstCol);
    case CursorAction::End:
        return horizontal(lastCol);
    case CursorAction::CtrlHome:
        return CellPos{firstRow, firstCol};
    case CursorAction::CtrlEnd:
        return CellPos{lastRow, lastCol};
    }
    return current;
}
