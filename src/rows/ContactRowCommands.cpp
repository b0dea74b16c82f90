#include "rows/ContactRowCommands.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "editing/RowSetCommand.h"
#include "rows/ContactList.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>

#include <algorithm>
#include <new>

namespace {

GridSpot spotOf(const FlexGrid &grid)
{
    return {grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()};
}

} // namespace

ContactRowCommands::ContactRowCommands(frmMain &form, Runtime &runtime)
    : QObject(&form), m_form(form), m_runtime(runtime)
{
    m_insert = new QAction(QStringLiteral("插入联系人(&G)"), this);
    m_insert->setObjectName(QStringLiteral("mnInsertContact"));
    m_insert->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert));
    connect(m_insert, &QAction::triggered, this, [this] { guardEvent(m_runtime, [this] { insertContact(); }); });

    m_deleteSelected = new QAction(QStringLiteral("删除选中的联系人(&K)"), this);
    m_deleteSelected->setObjectName(QStringLiteral("mnDeleteContacts"));
    m_deleteSelected->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    connect(m_deleteSelected, &QAction::triggered, this,
            [this] { guardEvent(m_runtime, [this] { deleteSelectedContacts(); }); });
}

std::vector<int> ContactRowCommands::selectedRows() const
{
    const FlexGrid &grid = *m_form.MSFlexGrid1;
    const int first = std::max(grid.FixedRows(), std::min(grid.Row(), grid.RowSel()));
    const int last = std::max(grid.Row(), grid.RowSel());
    std::vector<int> rows;
    if (last < first)
        return rows;
    // The rows a filter hides were not selected by the user.
    for (int r = grid.nextShownRow(first); r <= last; r = grid.nextShownRow(r + 1))
        rows.push_back(r);
    return rows;
}

void ContactRowCommands::insertContact()
{
    m_form.SettleBeforeRowsMove();
    FlexGrid &grid = *m_form.MSFlexGrid1;
    const int row = std::clamp(grid.Row(), grid.FixedRows(), std::max(grid.FixedRows(), grid.Rows() - 1));
    const GridSpot before = spotOf(grid);
    try {
        std::vector<std::pair<int, PackedRow>> rows;
        rows.emplace_back(row, PackedRow());
        auto insertion = RowSetCommand::make(*m_form.contacts, QStringLiteral("插入联系人"), RowSetCommand::Insert, std::move(rows));
        insertion->spotBefore = before;
        insertion->spotAfter = GridSpot::cell(row, grid.FixedCols());
        m_form.history->push(std::move(insertion));
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
        return;
    }
    grid.setCurrentCell(row, grid.FixedCols(), false);
    grid.scrollCurrentCellIntoView();
    m_form.ShowPosition(); // the counts changed, maybe not the cursor
}

void ContactRowCommands::deleteSelectedContacts()
{
    m_form.SettleBeforeRowsMove();
    FlexGrid &grid = *m_form.MSFlexGrid1;
    if (grid.Rows() <= grid.FixedRows())
        return;
    std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    const int answer = m_runtime.MsgBox(QStringLiteral("确实要删除选中的 %1 个联系人吗?").arg(rows.size()),
                                        MsgBoxStyle::YesNo | MsgBoxStyle::Question, QStringLiteral("删除联系人"));
    if (answer != MsgBoxResult::Yes)
        return;
    const GridSpot before = spotOf(grid);
    const int first = rows.front();
    try {
        std::vector<std::pair<int, PackedRow>> gone;
        gone.reserve(rows.size());
        for (const int r : rows)
            gone.emplace_back(r, PackedRow());
        auto deletion = RowSetCommand::make(*m_form.contacts, QStringLiteral("删除联系人"), RowSetCommand::Remove, std::move(gone));
        deletion->spotBefore = before;
        const int after = std::min(first, grid.Rows() - 1);
        deletion->spotAfter = GridSpot::cell(after, grid.FixedCols());
        m_form.history->push(std::move(deletion));
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
        return;
    }
    if (grid.Rows() > grid.FixedRows()) {
        grid.setCurrentCell(std::min(first, grid.Rows() - 1), grid.FixedCols(), false);
        grid.scrollCurrentCellIntoView();
    }
    m_form.ShowPosition();
}
