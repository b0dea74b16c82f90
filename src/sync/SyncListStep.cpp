#include "sync/SyncListStep.h"

#include "platform/grid/FlexGrid.h"
#include "rows/ContactList.h"
#include "sync/model/SyncEngine.h"

SyncListStep::SyncListStep(ContactList &list, const SyncOutcome &outcome) : ListStep(list, QStringLiteral("同步"))
{
    const FlexGrid &grid = list.grid();
    spotBefore = list.spot();
    // The outcome counts contact rows from 0; the grid's first contact is row 1.
    for (const auto &[row, cells] : outcome.setRows)
        m_replaced.push_back({row + 1, grid.bodyRow(row + 1), rowOfCells(cells)});
    for (int row : outcome.removeRows)
        m_removed.push_back({row + 1, grid.bodyRow(row + 1), QString()});
    for (const ContactCells &cells : outcome.addRows)
        m_appended.push_back(rowOfCells(cells));
}

void SyncListStep::make()
{
    change();
    const FlexGrid &grid = m_list.grid();
    spotAfter = m_appended.empty() ? spotBefore : GridSpot::cell(grid.Rows() - int(m_appended.size()), 1);
    m_list.placeCursor(spotAfter);
}

void SyncListStep::apply()
{
    change();
    if (crossed)
        crossed(false);
}

void SyncListStep::change()
{
    FlexGrid &grid = m_list.grid();
    for (const Replaced &r : m_replaced)
        grid.setBodyRow(r.row, r.after);
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it) {
        it->lastNumber = grid.TextMatrix(grid.Rows() - 1, 0);
        grid.removeRowKeepingFixedCols(it->row);
    }
    if (!m_appended.empty()) {
        const int first = grid.Rows();
        bool numbered = false;
        const int lastNumber = grid.TextMatrix(first - 1, 0).toInt(&numbered);
        std::vector<PackedRow> rows = m_appended;
        grid.appendPackedRows(std::move(rows), numbered ? lastNumber + 1 : first);
    }
}

void SyncListStep::revert()
{
    FlexGrid &grid = m_list.grid();
    if (!m_appended.empty())
        grid.setRows(grid.Rows() - int(m_appended.size()));
    for (const Removed &r : m_removed)
        grid.insertRowKeepingFixedCols(r.row, r.body, r.lastNumber);
    for (const Replaced &r : m_replaced)
        grid.setBodyRow(r.row, r.before);
    if (crossed)
        crossed(true);
}

void applySyncToList(ContactList &list, ListHistory &history, const SyncOutcome &outcome,
                     std::function<void(bool undone)> crossed)
{
    auto step = std::make_unique<SyncListStep>(list, outcome);
    SyncListStep *const made = step.get();
    step->make();
    history.push(std::move(step));
    // Only once the history holds it: a push that fails takes the change
    // back by an undo, which is no undo of the user's.
    made->crossed = std::move(crossed);
}
