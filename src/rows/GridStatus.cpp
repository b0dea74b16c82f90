#include "app/frmMain.h"

#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

void frmMain::GridStatusSave()
{
    StatusRow = MSFlexGrid1->Row();
    StatusCol = MSFlexGrid1->Col();
    StatusTopRow = MSFlexGrid1->TopRow();
    StatusLeftCol = MSFlexGrid1->LeftCol();
}

// Puts the view and then the cursor back where GridStatusSave found them; a
// cursor past the grid's present end goes to its last row (column).
void frmMain::GridStatusRestore()
{
    FlexGrid *grid = MSFlexGrid1;
    try {
        grid->setLeftCol(StatusLeftCol);
    } catch (const ProgramError &) {
    }
    try {
        grid->setTopRow(StatusTopRow);
    } catch (const ProgramError &) {
    }
    grid->setRow(std::min(StatusRow, grid->Rows() - 1));
    grid->setCol(std::min(StatusCol, grid->Cols() - 1));
}

// Collapses the selection to the cursor cell by two arrow keystrokes that end
// where they started; they are handled after the current handler returns.
void frmMain::UnSelect()
{
    if (!MSFlexGrid1->Visible() || !isVisible())
        return;
    MSFlexGrid1->SetFocus();
    if (MSFlexGrid1->Col() == 1)
        m_runtime.SendKeys(QStringLiteral("{right}{left}"));
    else
        m_runtime.SendKeys(QStringLiteral("{left}{right}"));
}
