#include "app/frmMain.h"

#include "editing/ListHistory.h"
#include "editing/RowSetCommand.h"
#include "rows/ContactList.h"

#include "platform/controls/KeyCodes.h"
#include "platform/controls/TextBox.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"


// The one error message of the row operations; above every other window.
void frmMain::Error1()
{
    m_runtime.MsgBox(QStringLiteral("该程序遇到了非法操作，错误已被排除。"),
                     MsgBoxStyle::Critical | MsgBoxStyle::SystemModal, QStringLiteral("Explorer"));
}

void frmMain::SettleBeforeRowsMove()
{
    // A pending choice would sort in the middle of the operation at its first
    // cursor move, and the row confirmed or copied would no longer be the one
    // acted on; it ends as the cancel button would end it.
    if (SortPending == 1)
        PreSort();
    // The edit is written while (EditRow, EditCol) still name its contact.
    if (Text1->Visible()) {
        int keyAscii = CharCode::Return;
        Text1_KeyPress(keyAscii);
    }
}

void frmMain::AddGridLine()
{
    SettleBeforeRowsMove();
    UnSelect();
    FlexGrid *grid = MSFlexGrid1;
    auto change = history->beginRowsChange(QStringLiteral("添加"));
    try {
        grid->setRows(grid->Rows() + 1);
        grid->setRow(grid->Rows() - 1);
        grid->setCol(0);
        grid->setText(QString::number(grid->Row()));
    } catch (const ProgramError &) {
        Error1();
        history->finishRowsChange(std::move(change));
        return;
    }
    try {
        grid->setTopRow(grid->TopRow() + 1);
    } catch (const ProgramError &) {
        // The view is already as far down as it goes.
    }
    // The step is made before DoEvents: whatever the events do then (a
    // sort, an Open) comes after the new row in the history, never inside it.
    history->finishRowsChange(std::move(change), GridSpot::cell(grid->Row(), 1));
    m_runtime.DoEvents();
    UnSelect();
    grid->setCol(1);
}

void frmMain::CopyLine()
{
    SettleBeforeRowsMove();
    FlexGrid *grid = MSFlexGrid1;
    // With no contact the cursor stands on the header row, whose titles must
    // never become a contact.
    if (grid->Rows() <= grid->FixedRows()) {
        Error1();
        return;
    }
    auto change = history->beginRowsChange(QStringLiteral("复制行"));
    GridStatusSave();
    // The cells are copied as they are, straight from the cursor row (never
    // through the selection, so several rows selected still copy one), and a
    // cell holding a Tab or a line break survives; the copy is numbered with
    // the index it gets.
    grid->appendCopyOfRow(grid->Row(), {QString::number(grid->Rows())});
    GridStatusRestore();
    grid->setRow(grid->Rows() - 1);
    grid->setCol(1);
    UnSelect();
    history->finishRowsChange(std::move(change));
}

void frmMain::DeleteGridLine()
{
    SettleBeforeRowsMove();
    FlexGrid *grid = MSFlexGrid1;
    if (grid->Rows() <= grid->FixedRows()) {
        Error1();
        return;
    }
    const int row = grid->Row();
    // The number the user sees in the row's number cell: after a sort moved
    // the numbers it is not the row's position.
    const int answer = m_runtime.MsgBox(QStringLiteral("确实要删除行 ") + grid->TextMatrix(row, 0) + QStringLiteral(" 吗?"),
                                        MsgBoxStyle::YesNo | MsgBoxStyle::Question, QStringLiteral("删除行"));
    if (answer != MsgBoxResult::Yes)
        return;

    grid->setHighLight(0);
    grid->setCol(1);
    grid->setColSel(grid->Cols() - 1);
    // The contacts below move up one position and the number column reads
    // the positions 1..n again (as it did before unless a sort moved the
    // numbers, which then belonged to no contact any more). The history
    // keeps the one row and the numbers as they were.
    std::vector<std::pair<int, PackedRow>> gone;
    gone.emplace_back(row, PackedRow());
    std::unique_ptr<RowSetCommand> deletion =
        RowSetCommand::make(*contacts, QStringLiteral("删除行"), RowSetCommand::Remove, std::move(gone));
    deletion->spotBefore = GridSpot::cell(row, 1);
    grid->setRow(grid->Rows() - 1);
    deletion->spotAfter = GridSpot::cell(grid->Row(), 1);
    history->push(std::move(deletion));
    UnSelect();
    grid->setHighLight(1);
}
