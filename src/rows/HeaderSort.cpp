// Sorting as a step of the history, and the header click that sorts.
#include "app/frmMain.h"

#include "editing/ListCommands.h"
#include "platform/grid/FlexGrid.h"

#include <QUndoStack>

#include <memory>

void frmMain::SortRowsUndoable(int firstRow, int lastRow, int firstKey, int lastKey, bool descending,
                               const QString &text)
{
    FlexGrid *grid = MSFlexGrid1;
    if (firstRow < grid->FixedRows() || lastRow <= firstRow)
        return;
    const SortCommand::Indicator before{grid->sortIndicatorCol(), grid->sortIndicatorDescending()};
    SortCommand::Indicator after;
    if (firstKey == lastKey && firstRow == grid->FixedRows() && lastRow == grid->Rows() - 1)
        after = {firstKey, descending};
    std::vector<int> order = grid->sortRows(firstRow, lastRow, firstKey, lastKey, descending);
    grid->setSortIndicator(after.col, after.descending);
    auto command = std::make_unique<SortCommand>(*this, text, firstRow, std::move(order), before, after);
    command->spotBefore = command->spotAfter = {grid->Row(), grid->Col(), grid->RowSel(), grid->ColSel()};
    UndoStack->push(command.release());
}

void frmMain::MSFlexGrid1_HeaderClick(int col)
{
    FlexGrid *grid = MSFlexGrid1;
    if (col < grid->FixedCols() || col >= grid->Cols())
        return;
    // A pending column choice ends unsorted; the edit goes to its own contact
    // before the rows move.
    SettleBeforeRowsMove();
    const bool descending = grid->sortIndicatorCol() == col && !grid->sortIndicatorDescending();
    SortRowsUndoable(grid->FixedRows(), grid->Rows() - 1, col, col, descending, QStringLiteral("排序"));
}
