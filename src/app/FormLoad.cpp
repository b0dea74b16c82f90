#include "app/ContactColumns.h"
#include "app/frmMain.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/model/GridSort.h"
#include "platform/core/Parallel.h"

#include <cmath>

namespace {

// By Command1Index.
const char16_t *const kButtonCaptions[] = {u"添加", u"删除", u"打开", u"保存", u"复制", u"退出", u"排序"};

} // namespace

// Turns the designed window into the working one: the button row, the grid's
// columns, the window fitted around the grid and centred, then the start-up
// open. Runs before the window is first shown.
void frmMain::Form_Load()
{
    // Hidden before any cell move, so no cell change finds an edit to commit.
    Text1->setVisible(false);

    // The designed button is the first; the others are loaded as its copies.
    CommandButton *first = Command1[AddButton];
    first->setLeft(60);
    for (int i = DeleteButton; i <= SortButton; ++i) {
        CommandButton *previous = Command1[i - 1];
        CommandButton *button = first->LoadCopy(i);
        connectButton(button);
        button->setLeft(previous->Left() + previous->Width() + 150);
        button->setTop(previous->Top());
        button->setVisible(true);
        Command1.push_back(button);
    }
    connectButton(first);
    for (int i = AddButton; i <= SortButton; ++i)
        Command1[i]->setCaption(QString::fromUtf16(kButtonCaptions[i]));
    // The button row reaches 67.5 twips into the status bar's strip: the
    // buttons are drawn whole in front of the bar, whose text keeps below them.
    for (CommandButton *button : Command1)
        button->raise();
    // The layout ends the buttons half a button height above the bottom edge.
    const double overlap = StatusBar->Height() - 0.5 * first->Height();
    StatusBar->setTextTopInset(int(std::ceil(overlap / m_runtime.TwipsPerPixelY())));

    FlexGrid *grid = MSFlexGrid1;
    grid->setFontBold(false);
    grid->setAllowUserResizing(3);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setRows(2);
    grid->setCols(22);
    grid->setRow(0);
    grid->setCol(0);
    grid->setRowHeight(0, int(std::lround(16 * m_runtime.TwipsPerPixelY())));
    grid->setColWidth(0, int(std::lround(32 * m_runtime.TwipsPerPixelX())));
    grid->setNumberColumnFit(grid->ColWidth(0)); // room for 10000 and more
    for (int c = 1; c <= 21; ++c)
        grid->setColWidth(c, kContactColumns[c - 1].widthTwips);
    for (int c = 1; c <= 21; ++c) {
        grid->setCol(c);
        grid->setText(QString::fromUtf16(kContactColumns[c - 1].header));
    }
    grid->setRow(1);
    grid->setCol(0);
    grid->setText(QStringLiteral("1"));
    grid->setCol(1);
    grid->setLeft(60);
    grid->setTop(60);

    // One pixel, then each column's width and two pixels.
    int width = int(std::lround(m_runtime.TwipsPerPixelX()));
    const int cols = grid->Cols();
    for (int c = 0; c < cols; ++c)
        width = int(std::lround(grid->ColWidth(c) + width + 2 * m_runtime.TwipsPerPixelX()));
    grid->setWidth(width);

    const double frameW = Width() - ScaleWidth();
    const double frameH = Height() - ScaleHeight();
    setWidth(2 * grid->Left() + grid->Width() + frameW);
    setHeight(grid->Height() + frameH + 900);

    fitWindowToScreen();

    StartupOpen();

    // The first sort's collation loads on a worker while the user looks at
    // the window (this also starts the thread engine's workers, which the
    // first open would otherwise wait for). After the start-up open, so that
    // it takes nothing from a list named on the command line; with one
    // processor it would only make the start slower.
    if (parallelThreads() > 1)
        runDetached([] { prepareCollation(); });
}
