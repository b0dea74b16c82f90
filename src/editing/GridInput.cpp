#include "app/frmMain.h"

#include "platform/controls/KeyCodes.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

// Tab steps one column right, Shift+Tab (Shift alone) one left, never past
// the first or the last contact column and never to another row.
void frmMain::StepColumnForTab()
{
    FlexGrid *grid = MSFlexGrid1;
    if (ShiftDown) {
        if (grid->Col() > 1)
            grid->setCol(grid->Col() - 1);
    } else if (grid->Col() < grid->Cols() - 1) {
        grid->setCol(grid->Col() + 1);
    }
}

void frmMain::MSFlexGrid1_KeyDown(int keyCode, int shift)
{
    Q_UNUSED(keyCode)
    // Any key on the grid drops an editor still showing.
    Text1->setVisible(false);
    ShiftDown = (shift == 1);
}

void frmMain::MSFlexGrid1_KeyPress(int &keyAscii)
{
    FlexGrid *grid = MSFlexGrid1;
    if (keyAscii == 9) {
        StepColumnForTab();
        UnSelect();
        return;
    }
    // A fixed cell (the header row of an empty list) is never edited, so no
    // keystroke can overwrite a column title.
    if (grid->Row() < grid->FixedRows() || grid->Col() < grid->FixedCols()) {
        keyAscii = 0;
        return;
    }
    if (keyAscii == 13) {
        Text1->setText(grid->Text());
        Text1->setSelStart(Text1->Text().size());
    } else {
        // Typing replaces the cell's text with the character typed.
        Text1->setText(textOfCharCode(keyAscii));
        Text1->setSelStart(Text1->Text().size());
    }
    ShowTextBox();
    keyAscii = 0;
}

void frmMain::MSFlexGrid1_DblClick()
{
    FlexGrid *grid = MSFlexGrid1;
    if (grid->Col() > 0 && grid->Row() > 0) {
        int keyAscii = 13;
        MSFlexGrid1_KeyPress(keyAscii);
    }
}

// Every change of the current cell: the position display, then either the
// pending sort or the commit of an open edit.
void frmMain::MSFlexGrid1_RowColChange()
{
    FlexGrid *grid = MSFlexGrid1;
    StatusBar->setSimpleText(QStringLiteral("行%1/%2 列%3/%4")
                                 .arg(grid->Row())
                                 .arg(grid->Rows() - 1)
                                 .arg(grid->Col())
                                 .arg(grid->Cols() - 1));
    if (SortPending == 1) {
        // The edit goes to its own contact before the rows move under it.
        if (Text1->Visible()) {
            int keyAscii = 13;
            Text1_KeyPress(keyAscii);
        }
        Sort();
    } else if (Text1->Visible()) {
        int keyAscii = 13;
        Text1_KeyPress(keyAscii);
    }
}
