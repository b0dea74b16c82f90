#include "editing/GridContextMenu.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"
#include "rows/ContactRowCommands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

bool inSelection(const FlexGrid &grid, int row, int col)
{
    return row >= std::min(grid.Row(), grid.RowSel()) && row <= std::max(grid.Row(), grid.RowSel())
           && col >= std::min(grid.Col(), grid.ColSel()) && col <= std::max(grid.Col(), grid.ColSel());
}

} // namespace

GridContextMenu::GridContextMenu(frmMain &form, Runtime &runtime, ContactRowCommands &rows)
    : QObject(&form), m_form(form), m_runtime(runtime)
{
    FlexGrid *grid = form.MSFlexGrid1;
    auto guarded = [this](auto handler) {
        return [this, handler] { guardEvent(m_runtime, handler); };
    };

    m_cellMenu = new QMenu(grid);
    m_cellMenu->setObjectName(QStringLiteral("gridCellMenu"));
    m_cellMenu->addActions({form.mnCut, form.mnCopy, form.mnPaste, form.mnClear});
    m_cellMenu->addSeparator();
    m_cellMenu->addAction(rows.insertAction());
    QAction *deleteContacts = m_cellMenu->addAction(QStringLiteral("删除联系人(&L)"));
    deleteContacts->setObjectName(QStringLiteral("menuDeleteContacts"));
    connect(deleteContacts, &QAction::triggered, rows.deleteSelectedAction(), &QAction::trigger);
    QAction *copyContact = m_cellMenu->addAction(QStringLiteral("复制联系人(&O)"));
    copyContact->setObjectName(QStringLiteral("menuCopyContact"));
    // As the 复制 button: a copy of the cursor row at the end.
    connect(copyContact, &QAction::triggered, this, guarded([this] { m_form.Command1_Click(4); }));

    m_headerMenu = new QMenu(grid);
    m_headerMenu->setObjectName(QStringLiteral("gridHeaderMenu"));
    QAction *ascending = m_headerMenu->addAction(QStringLiteral("升序(&A)"));
    ascending->setObjectName(QStringLiteral("menuSortAscending"));
    connect(ascending, &QAction::triggered, this, guarded([this] { sortByHeaderColumn(false); }));
    QAction *descending = m_headerMenu->addAction(QStringLiteral("降序(&D)"));
    descending->setObjectName(QStringLiteral("menuSortDescending"));
    connect(descending, &QAction::triggered, this, guarded([this] { sortByHeaderColumn(true); }));
    m_headerMenu->addSeparator();
    QAction *fit = m_headerMenu->addAction(QStringLiteral("调整列宽(&W)"));
    fit->setObjectName(QStringLiteral("menuFitColumn"));
    connect(fit, &QAction::triggered, this, guarded([this] { fitHeaderColumn(); }));

    // The grid's own QContextMenuEvent (mouse or the Menu key, which lands on
    // the current cell) arrives here in viewport coordinates.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { guardEvent(m_runtime, [&] { popUpAt(pos); }); });
}

QMenu *GridContextMenu::popUpAt(QPoint pos)
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    const std::optional<QPoint> cell = grid.cellAtViewportPoint(pos);
    if (!cell)
        return nullptr;
    const int row = cell->y();
    const int col = cell->x();
    const QPoint global = grid.viewport()->mapToGlobal(pos);
    if (row < grid.FixedRows()) {
        if (col < grid.FixedCols())
            return nullptr;
        m_headerColumn = col;
        m_headerMenu->popup(global);
        return m_headerMenu;
    }
    if (grid.Rows() <= grid.FixedRows())
        return nullptr;
    if (col >= grid.FixedCols() && !inSelection(grid, row, col)) {
        grid.setCurrentCell(row, col, false);
    } else if (col < grid.FixedCols() && !(row >= std::min(grid.Row(), grid.RowSel())
                                           && row <= std::max(grid.Row(), grid.RowSel()))) {
        grid.selectWholeRows(row, false);
    }
    m_cellMenu->popup(global);
    return m_cellMenu;
}

void GridContextMenu::sortByHeaderColumn(bool descending)
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    if (m_headerColumn < grid.FixedCols() || m_headerColumn >= grid.Cols())
        return;
    m_form.SettleBeforeRowsMove();
    m_form.history->sortRows(grid.FixedRows(), grid.Rows() - 1, m_headerColumn, m_headerColumn, descending,
                             QStringLiteral("排序"));
}

void GridContextMenu::fitHeaderColumn()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    if (m_headerColumn >= 0 && m_headerColumn < grid.Cols())
        grid.fitColumnToText(m_headerColumn);
}
