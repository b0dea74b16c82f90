// The header click that sorts by its column.
#include "app/frmMain.h"

#include "editing/ListHistory.h"
#include "platform/grid/FlexGrid.h"

void frmMain::MSFlexGrid1_HeaderClick(int col)
{
    FlexGrid *grid = MSFlexGrid1;
    if (col < grid->FixedCols() || col >= grid->Cols())
        return;
    // A pending column choice ends unsorted; the edit goes to its own contact
    // before the rows move.
    SettleBeforeRowsMove();
    const bool descending = grid->sortIndicatorCol() == col && !grid->sortIndicatorDescending();
    history->sortRows(grid->FixedRows(), grid->Rows() - 1, col, col, descending, QStringLiteral("排序"));
}
