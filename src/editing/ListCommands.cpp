#include "editing/ListCommands.h"

#include "app/frmMain.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

namespace {

int clampRow(const FlexGrid &grid, int row)
{
    return std::clamp(row, std::min(grid.FixedRows(), grid.Rows() - 1), grid.Rows() - 1);
}

int clampCol(const FlexGrid &grid, int col)
{
    return std::clamp(col, std::min(grid.FixedCols(), grid.Cols() - 1), grid.Cols() - 1);
}

void placeCursor(frmMain &form, const GridSpot &spot)
{
    FlexGrid &grid = *form.MSFlexGrid1;
    grid.setRow(clampRow(grid, spot.row));
    grid.setCol(clampCol(grid, spot.col));
    grid.setRowSel(clampRow(grid, spot.rowSel));
    grid.setColSel(clampCol(grid, spot.colSel));
    grid.scrollCurrentCellIntoView();
    // The counts may have changed with the cursor staying where it was.
    form.ShowPosition();
}

} // namespace

ListCommand::ListCommand(frmMain &form, const QString &text)
    : m_form(form)
{
    setText(text);
}

void ListCommand::undo()
{
    revert();
    placeCursor(m_form, spotBefore);
}

void ListCommand::redo()
{
    if (m_done) {
        m_done = false;
        return;
    }
    apply();
    placeCursor(m_form, spotAfter);
}

// ---- cell texts and appended rows ------------------------------------------

RowsChangeCommand::RowsChangeCommand(frmMain &form, const QString &text)
    : ListCommand(form, text)
{
    const FlexGrid &grid = *form.MSFlexGrid1;
    m_rowsBefore = grid.Rows();
    spotBefore = {grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()};
}

void RowsChangeCommand::touch(int row)
{
    if (row < 0 || row >= m_rowsBefore)
        return; // an appended row: finish() takes it whole
    // A row touched again keeps its first state; repeats are dropped at finish().
    if (!m_changed.empty() && m_changed.back().row == row)
        return;
    m_changed.push_back({row, m_form.MSFlexGrid1->bodyRow(row), {}});
}

void RowsChangeCommand::finish()
{
    const FlexGrid &grid = *m_form.MSFlexGrid1;
    m_rowsAfter = grid.Rows();
    std::stable_sort(m_changed.begin(), m_changed.end(),
                     [](const Changed &a, const Changed &b) { return a.row < b.row; });
    m_changed.erase(std::unique(m_changed.begin(), m_changed.end(),
                                [](const Changed &a, const Changed &b) { return a.row == b.row; }),
                    m_changed.end());
    // Rows the change removed again count as unchanged here; the list only
    // ever grows within one of these steps.
    m_changed.erase(std::remove_if(m_changed.begin(), m_changed.end(),
                                   [&](const Changed &c) { return c.row >= m_rowsAfter; }),
                    m_changed.end());
    for (Changed &c : m_changed)
        c.after = grid.bodyRow(c.row);
    m_changed.erase(std::remove_if(m_changed.begin(), m_changed.end(),
                                   [](const Changed &c) { return c.before == c.after; }),
                    m_changed.end());
    for (int r = m_rowsBefore; r < m_rowsAfter; ++r)
        m_appended.emplace_back(grid.TextMatrix(r, 0), grid.bodyRow(r));
    spotAfter = {grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()};
}

bool RowsChangeCommand::changesNothing() const
{
    return m_changed.empty() && m_rowsAfter == m_rowsBefore;
}

void RowsChangeCommand::revert()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    if (grid.Rows() > m_rowsBefore)
        grid.setRows(m_rowsBefore);
    for (const Changed &c : m_changed)
        grid.setBodyRow(c.row, c.before);
}

void RowsChangeCommand::apply()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    for (const Changed &c : m_changed)
        grid.setBodyRow(c.row, c.after);
    if (!m_appended.empty()) {
        grid.setRows(m_rowsBefore + int(m_appended.size()));
        for (size_t i = 0; i < m_appended.size(); ++i) {
            const int row = m_rowsBefore + int(i);
            grid.setTextMatrix(row, 0, m_appended[i].first);
            grid.setBodyRow(row, m_appended[i].second);
        }
    }
}

// ---- delete ----------------------------------------------------------------

DeleteRowCommand::DeleteRowCommand(frmMain &form, int row, PackedRow body, QString lastNumber)
    : ListCommand(form, QStringLiteral("删除行"))
    , m_row(row)
    , m_body(std::move(body))
    , m_lastNumber(std::move(lastNumber))
{
}

void DeleteRowCommand::revert()
{
    m_form.MSFlexGrid1->insertRowKeepingFixedCols(m_row, m_body, m_lastNumber);
}

void DeleteRowCommand::apply()
{
    m_form.MSFlexGrid1->removeRowKeepingFixedCols(m_row);
}

// ---- sort ------------------------------------------------------------------

SortCommand::SortCommand(frmMain &form, const QString &text, int firstRow, std::vector<int> order,
                         Indicator before, Indicator after)
    : ListCommand(form, text)
    , m_firstRow(firstRow)
    , m_order(std::move(order))
    , m_before(before)
    , m_after(after)
{
}

void SortCommand::revert()
{
    std::vector<int> inverse(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        inverse[size_t(m_order[i])] = int(i);
    FlexGrid &grid = *m_form.MSFlexGrid1;
    grid.permuteRows(m_firstRow, inverse);
    grid.setSortIndicator(m_before.col, m_before.descending);
}

void SortCommand::apply()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    grid.permuteRows(m_firstRow, m_order);
    grid.setSortIndicator(m_after.col, m_after.descending);
}
