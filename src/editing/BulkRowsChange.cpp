#include "editing/BulkRowsChange.h"

#include "platform/grid/FlexGrid.h"

BulkRowsChange::BulkRowsChange(ContactList &list, const QString &text)
    : ListStep(list, text)
{
    m_rowsBefore = m_rowsAfter = list.grid().Rows();
    spotBefore = spotAfter = list.spot();
}

void BulkRowsChange::make(std::vector<int> rows, std::vector<PackedRow> bodies, std::vector<PackedRow> appended,
                          qsizetype heldBytes)
{
    FlexGrid &grid = m_list.grid();
    m_rows = std::move(rows);
    m_bodies = std::move(bodies);
    m_bytes = qsizetype(sizeof(*this)) + heldBytes;
    // Room for the appended rows' handles while the step is taken back,
    // made now: taking it back (also when keeping the step fails) then
    // allocates nothing. The rows appended next: that is what may fail, and
    // then nothing changed.
    m_appended.reserve(appended.size());
    if (!appended.empty()) {
        grid.appendPackedRows(std::move(appended), m_rowsBefore);
        m_rowsAfter = grid.Rows();
    }
    grid.swapBodyRows(m_rows, m_bodies);
}

void BulkRowsChange::abandon()
{
    FlexGrid &grid = m_list.grid();
    grid.swapBodyRows(m_rows, m_bodies);
    if (grid.Rows() > m_rowsBefore)
        grid.setRows(m_rowsBefore);
    m_rows = {};
    m_bodies = {};
    m_rowsAfter = m_rowsBefore;
}

void BulkRowsChange::revert()
{
    FlexGrid &grid = m_list.grid();
    if (m_rowsAfter > m_rowsBefore) {
        const auto tail = grid.bodyRows(m_rowsBefore);
        m_appended.assign(tail.begin(), tail.end());
        grid.setRows(m_rowsBefore);
    }
    grid.swapBodyRows(m_rows, m_bodies);
}

void BulkRowsChange::apply()
{
    FlexGrid &grid = m_list.grid();
    if (!m_appended.empty()) {
        std::vector<PackedRow> room; // for the next time the step is taken back
        room.reserve(m_appended.size());
        grid.appendPackedRows(std::move(m_appended), m_rowsBefore);
        m_appended = std::move(room);
    }
    grid.swapBodyRows(m_rows, m_bodies);
}

void BulkRowsChange::release()
{
    m_rows = {};
    m_bodies = {};
    m_appended = {};
    m_bytes = 0;
}
