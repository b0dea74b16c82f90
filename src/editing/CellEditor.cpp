#include "app/frmMain.h"

#include "editing/ListHistory.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves to the even neighbour, as the editor's placement always has.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

// Lays the editor over the current cell, remembers the cell and focuses the
// editor. The text and caret were set by the caller.
void frmMain::ShowTextBox()
{
    FlexGrid *grid = MSFlexGrid1;
    EditRow = grid->Row();
    EditCol = grid->Col();
    Text1->setVisible(false);

    const double tppX = m_runtime.TwipsPerPixelX();
    const double tppY = m_runtime.TwipsPerPixelY();
    // A row or column dragged narrower than two pixels gets an editor of no
    // size rather than a negative one.
    Text1->setHeight(std::max(0.0, grid->RowHeight(grid->Row()) - 2 * tppY));
    Text1->setWidth(std::max(0.0, grid->ColWidth(grid->Col()) - 2 * tppX));

    int x = roundHalfEven(grid->Left() + grid->ColWidth(0) + 2 * tppX);
    for (int i = grid->LeftCol(); i <= grid->Col() - 1; ++i)
        x += grid->ColWidth(i);
    int y = roundHalfEven(grid->Top() + grid->RowHeight(0) + 2 * tppY);
    for (int j = grid->TopRow(); j <= grid->Row() - 1; ++j)
        y += grid->RowHeight(j);
    Text1->setLeft(x);
    Text1->setTop(y);

    // A reader announces the editor by the column it edits.
    Text1->setAccessibleName(grid->FixedRows() > 0 ? grid->TextMatrix(0, EditCol) : QString());

    Text1->ZOrder();
    Text1->setVisible(true);
    Text1->SetFocus();
}

void frmMain::Text1_KeyDown(int keyCode, int shift)
{
    ShiftDown = (shift == ShiftState::Shift);
    if (keyCode == KeyCode::Up) {
        int keyAscii = CharCode::Return;
        Text1_KeyPress(keyAscii);
        m_runtime.SendKeys(QStringLiteral("{up}"));
    } else if (keyCode == KeyCode::Down) {
        int keyAscii = CharCode::Return;
        Text1_KeyPress(keyAscii);
        m_runtime.SendKeys(QStringLiteral("{down}"));
    }
}

// Enter and Tab write the edit into the cell it was opened over (Tab also
// steps a column); Esc drops it. The editor is hidden before the column
// moves, so the cell change that follows finds nothing left to commit.
void frmMain::Text1_KeyPress(int &keyAscii)
{
    FlexGrid *grid = MSFlexGrid1;
    if (keyAscii == CharCode::Tab || keyAscii == CharCode::Return) {
        if (EditRow < grid->Rows() && EditCol < grid->Cols())
            history->commitCellText(EditRow, EditCol, Text1->Text());
        Text1->setVisible(false);
        grid->SetFocus();
        if (keyAscii == CharCode::Tab && grid->Col() < grid->Cols() - 1) {
            StepColumnForTab();
            UnSelect();
        }
        keyAscii = 0;
    } else if (keyAscii == CharCode::Escape) {
        keyAscii = 0;
        Text1->setVisible(false);
        grid->SetFocus();
    }
}
