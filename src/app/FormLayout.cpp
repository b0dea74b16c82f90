#include "app/frmMain.h"

#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

// Lays the client area out again after every size change: the button row
// along the bottom, the grid filling the width and the height above it.
void frmMain::Form_Resize()
{
    if (!MSFlexGrid1 || Command1.empty())
        return; // the window is still being built
    if (WindowState() == 1)
        return; // minimised: the last layout stays until the window is restored

    const double h = Command1[0]->Height();
    for (CommandButton *button : Command1)
        button->setTop(ScaleHeight() - 1.5 * h);
    // A client area smaller than the margins gives the grid no room, not a
    // negative size.
    MSFlexGrid1->setWidth(std::max(0.0, ScaleWidth() - 2 * MSFlexGrid1->Left()));
    MSFlexGrid1->setHeight(std::max(0.0, ScaleHeight() - MSFlexGrid1->Top() - 2 * h));
}
