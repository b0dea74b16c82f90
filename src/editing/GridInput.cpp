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
    // Any key on the grid drops an editor still showing.
    Text1->setVisible(false);
    ShiftDown = (shift == ShiftState::Shift);
    // F2 edits the cell with its text, as Enter does.
    if (keyCode == KeyCode::F2 && shift == 0) {
        int keyAscii = CharCode::Return;
        MSFlexGrid1_KeyPress(keyAscii);
    }
}

void frmMain::MSFlexGrid1_KeyPress(int &keyAscii)
{
    FlexGrid *grid = MSFlexGrid1;
    if (keyAscii == CharCode::Tab) {
        StepColumnForTab();
        UnSelect();
        return;
    }
    // Esc has nothing to cancel on the grid, and no other control character
    // belongs in a contact: a stray Ctrl+letter or a key queued before the
    // window had the focus must never open the editor holding one.
    if (keyAscii == CharCode::Escape
        || (isControlCharCode(keyAscii) && keyAscii != CharCode::Return && keyAscii != CharCode::Back)) {
        keyAscii = 0;
        return;
    }
    // A fixed cell (the header row of an empty list) is never edited, so no
    // keystroke can overwrite a column title.
    if (grid->Row() < grid->FixedRows() || grid->Col() < grid->FixedCols()) {
        keyAscii = 0;
        return;
    }
    if (keyAscii == CharCode::Return)
        Text1->setText(grid->Text());
    else if (keyAscii == CharCode::Back)
        Text1->setText(QString()); // clear and type, as in a spreadsheet
    else
        Text1->setText(textOfCharCode(keyAscii)); // typing replaces the text
    Text1->setSelStart(Text1->Text().size());
    ShowTextBox();
    EditFromComposition = false;
    keyAscii = 0;
}

void frmMain::MSFlexGrid1_DblClick()
{
    FlexGrid *grid = MSFlexGrid1;
    if (grid->Col() > 0 && grid->Row() > 0) {
        int keyAscii = CharCode::Return;
        MSFlexGrid1_KeyPress(keyAscii);
    }
}

void frmMain::ShowPosition()
{
    FlexGrid *grid = MSFlexGrid1;
    QString text = QStringLiteral("行%1/%2 列%3/%4")
                       .arg(grid->Row())
                       .arg(grid->Rows() - 1)
                       .arg(grid->Col())
                       .arg(grid->Cols() - 1);
    // While a filter hides contacts the bar says how many show.
    if (grid->isRowFiltered())
        text += QStringLiteral("    显示 %1 / %2 个联系人").arg(grid->shownRowCount()).arg(grid->Rows() - grid->FixedRows());
    StatusBar->setSimpleText(text);
}

// An input method starts composing on the grid: the editor opens empty over
// a data cell and shows the composition where it will land. The grid keeps
// the focus and passes the composition on until it has ended, so nothing
// composed is committed to the grid on the way.
void frmMain::MSFlexGrid1_CompositionStart()
{
    FlexGrid *grid = MSFlexGrid1;
    if (grid->Row() < grid->FixedRows() || grid->Col() < grid->FixedCols())
        return;
    Text1->setText(QString());
    Text1->setSelStart(0);
    Text1->deferNextFocus();
    ShowTextBox();
    EditFromComposition = true;
}

// A composition abandoned (Esc in the input method) before anything was
// committed: the editor it opened goes again and the cell keeps its text.
void frmMain::Text1_CompositionCancelled()
{
    if (!EditFromComposition || !Text1->Visible() || !Text1->Text().isEmpty())
        return;
    EditFromComposition = false;
    Text1->setVisible(false);
    MSFlexGrid1->SetFocus();
}

// Every change of the current cell: the position display, then either the
// pending sort or the commit of an open edit.
void frmMain::MSFlexGrid1_RowColChange()
{
    ShowPosition();
    if (SortPending == 1) {
        // The edit goes to its own contact before the rows move under it.
        if (Text1->Visible()) {
            int keyAscii = CharCode::Return;
            Text1_KeyPress(keyAscii);
        }
        Sort();
    } else if (Text1->Visible()) {
        int keyAscii = CharCode::Return;
        Text1_KeyPress(keyAscii);
    }
}
