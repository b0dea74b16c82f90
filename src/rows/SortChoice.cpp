#include "app/frmMain.h"

#include "editing/ListHistory.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/ProgressScope.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

// Enters the sort-column choice, or leaves it when one is pending.
void frmMain::PreSort()
{
    if (SortPending == 1) {
        SortPending = 0;
        setCaption(SavedCaption);
        Command1[SortButton]->setCaption(QStringLiteral("排序"));
    } else {
        SavedCaption = Caption();
        setCaption(QStringLiteral("请选择列:"));
        Command1[SortButton]->setCaption(QStringLiteral("取消"));
        SortPending = 1;
    }
}

// Sorts by the columns of the current selection, then ends the choice: the
// grid's ascending sort of the selected rows (all contacts when one row is
// selected), kept as a step of the history.
void frmMain::Sort()
{
    const ProgressScope progress(*StatusBar, m_runtime);
    const FlexGrid *grid = MSFlexGrid1;
    int firstRow = std::min(grid->Row(), grid->RowSel());
    int lastRow = std::max(grid->Row(), grid->RowSel());
    if (grid->Row() == grid->RowSel()) {
        firstRow = grid->FixedRows();
        lastRow = grid->Rows() - 1;
    }
    history->sortRows(firstRow, lastRow, std::min(grid->Col(), grid->ColSel()), std::max(grid->Col(), grid->ColSel()),
                     false, QStringLiteral("排序"));
    PreSort();
}
