#include "app/frmMain.h"

#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QMenuBar>

#include <algorithm>
#include <cmath>

// Lays the client area out again after every size change: the button row
// along the bottom, the grid filling the width and the height above it.
void frmMain::Form_Resize()
{
    if (!MSFlexGrid1 || Command1.empty())
        return; // the window is still being built
    if (WindowState() == 1)
        return; // minimised: the last layout stays until the window is restored

    const double h = Command1[AddButton]->Height();
    for (CommandButton *button : Command1)
        button->setTop(ScaleHeight() - 1.5 * h);
    // A client area smaller than the margins gives the grid no room, not a
    // negative size.
    MSFlexGrid1->setWidth(std::max(0.0, ScaleWidth() - 2 * MSFlexGrid1->Left()));
    MSFlexGrid1->setHeight(std::max(0.0, ScaleHeight() - MSFlexGrid1->Top() - 2 * h));
}

namespace {

// Before the window is first shown its frame is not known; a title bar and
// borders of about this size are assumed, so the decision errs towards
// taking the whole available area.
constexpr int kAssumedTitlePixels = 32;
constexpr int kAssumedBorderPixels = 4;

// The smallest client area that keeps all seven buttons and a few rows of
// the grid in view: the last button ends at 8970 + 1335 twips.
constexpr double kMinimumClientWidth = 8970 + 1335 + 60;
constexpr double kMinimumClientHeight = 60 + 1200 + 2 * 375;

} // namespace

// The designed size (the grid's columns side by side) is kept and centred in
// the screen's available area when that area holds the whole window;
// otherwise the window takes the available area, as if maximised, and the
// layout fits the grid into it. Either way the title bar, the menu and the
// buttons lie on the screen.
void frmMain::fitWindowToScreen()
{
    const ScreenArea area = m_runtime.AvailableArea();
    const double tx = m_runtime.TwipsPerPixelX();
    const double ty = m_runtime.TwipsPerPixelY();
    // The window's own size holds the menu bar above the client area.
    setMinimumSize(int(std::ceil(kMinimumClientWidth / tx)),
                   int(std::ceil(kMinimumClientHeight / ty)) + menuBar()->sizeHint().height());

    // Frame and menu bar around the client area; when the window has not
    // been shown yet the menu bar is all that is known of them.
    double frameW = Width() - ScaleWidth();
    double frameH = Height() - ScaleHeight();
    if (!isVisible()) {
        frameW += 2 * kAssumedBorderPixels * tx;
        frameH += (kAssumedTitlePixels + 2 * kAssumedBorderPixels) * ty;
    }
    const double outerW = ScaleWidth() + frameW;
    const double outerH = ScaleHeight() + frameH;
    if (area.width <= 0 || area.height <= 0)
        return;
    if (WindowState() != 2 && outerW <= area.width && outerH <= area.height) {
        setLeft(area.left + (area.width - outerW) / 2);
        setTop(area.top + (area.height - outerH) / 2);
        return;
    }
    setLeft(area.left);
    setTop(area.top);
    setClientSize(std::max(kMinimumClientWidth, area.width - frameW), std::max(kMinimumClientHeight, area.height - frameH));
    if (WindowState() != 2)
        setWindowState(2);
}
