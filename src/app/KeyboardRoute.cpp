#include "app/KeyboardRoute.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/PaneCycle.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"
#include "rows/RowMenu.h"

#include <QLineEdit>

namespace {

// The buttons' indexes in Command1.
constexpr int kAdd = 0;
constexpr int kDelete = 1;
constexpr int kCopy = 4;
constexpr int kSort = 6;

} // namespace

void addKeyboardRoute(frmMain &window, Runtime &runtime)
{
    frmMain *w = &window;
    Runtime *rt = &runtime;
    // As the button would: the command, then the focus on the grid.
    auto button = [w, rt](int index) {
        return [w, rt, index] { guardEvent(*rt, [&] { w->Command1_Click(index); }); };
    };
    RowMenu::Commands commands;
    commands.add = button(kAdd);
    commands.remove = button(kDelete);
    commands.copy = button(kCopy);
    commands.chooseSortColumn = button(kSort);
    // As a click on the current column's header would, in the order asked.
    commands.sortByCurrentColumn = [w, rt](bool descending) {
        guardEvent(*rt, [&] {
            FlexGrid *grid = w->MSFlexGrid1;
            const int col = grid->Col();
            if (col < grid->FixedCols() || col >= grid->Cols())
                return;
            w->SettleBeforeRowsMove();
            w->history->sortRows(grid->FixedRows(), grid->Rows() - 1, col, col, descending, QStringLiteral("排序"));
            grid->SetFocus();
        });
    };
    new RowMenu(window.mnEdit, std::move(commands), &window);

    auto *panes = new PaneCycle(&window);
    panes->addPane([w] { return QList<QWidget *>{w->Text1, w->MSFlexGrid1}; });
    panes->addPane([w] {
        QList<QWidget *> buttons;
        for (CommandButton *b : w->Command1)
            buttons.append(b);
        return buttons;
    }, PaneCycle::Arrows::WalkTheRow);
    panes->addPane([w] { return w->finder ? QList<QWidget *>{w->finder->bar().lineEdit()} : QList<QWidget *>{}; });
}
