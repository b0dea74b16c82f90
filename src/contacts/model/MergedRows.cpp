#include "contacts/model/MergedRows.h"

#include "platform/grid/model/GridModel.h"

#include <algorithm>

MergedRows::MergedRows(const GridModel &grid, int firstRow, const std::vector<MergeStep> &steps)
    : m_firstRow(firstRow)
    , m_rowsBefore(grid.Rows())
{
    for (const MergeStep &step : steps) {
        if (step.rows.empty())
            continue;
        const int kept = firstRow + step.rows.front();
        m_kept.push_back({kept, grid.bodyRow(kept), step.merged});
        for (std::size_t i = 1; i < step.rows.size(); ++i) {
            const int row = firstRow + step.rows[i];
            m_removed.emplace_back(row, grid.bodyRow(row));
        }
    }
    std::sort(m_kept.begin(), m_kept.end(), [](const Kept &a, const Kept &b) { return a.row < b.row; });
    std::sort(m_removed.begin(), m_removed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int row = m_rowsBefore - int(m_removed.size()); row < m_rowsBefore; ++row)
        m_lastHeads << grid.cellView(row, 0).toString();
}

qsizetype MergedRows::heldBytes() const
{
    // Two bytes a UTF-16 unit.
    qsizetype bytes = qsizetype(sizeof(*this));
    for (const Kept &kept : m_kept)
        bytes += 2 * (kept.before.storageSize() + kept.after.storageSize()) + qsizetype(sizeof(Kept));
    for (const auto &[row, body] : m_removed)
        bytes += 2 * body.storageSize() + qsizetype(sizeof(m_removed[0]));
    for (const QString &head : m_lastHeads)
        bytes += 2 * head.size() + qsizetype(sizeof(QString));
    return bytes;
}

void MergedRows::apply(GridModel &grid) const
{
    for (const Kept &kept : m_kept)
        grid.setBodyRow(kept.row, kept.after);
    if (m_removed.empty())
        return;
    // The rows after the first removed one move up over the removed ones.
    std::size_t next = 0;
    int write = m_removed.front().first;
    for (int read = write; read < m_rowsBefore; ++read) {
        if (next < m_removed.size() && m_removed[next].first == read) {
            ++next;
            continue;
        }
        if (write != read)
            grid.setBodyRow(write, grid.bodyRow(read));
        ++write;
    }
    grid.setRows(m_rowsBefore - int(m_removed.size()));
}

void MergedRows::revert(GridModel &grid) const
{
    if (!m_removed.empty()) {
        const int rowsAfter = m_rowsBefore - int(m_removed.size());
        grid.setRows(m_rowsBefore);
        for (int i = 0; i < m_lastHeads.size(); ++i)
            grid.setTextMatrix(rowsAfter + i, 0, m_lastHeads[i]);
        // From the end down: each row goes back below the removed ones
        // before it, and those come back in their places.
        qsizetype next = qsizetype(m_removed.size()) - 1;
        int read = rowsAfter - 1;
        for (int write = m_rowsBefore - 1; write >= m_removed.front().first; --write) {
            if (next >= 0 && m_removed[size_t(next)].first == write) {
                grid.setBodyRow(write, m_removed[size_t(next)].second);
                --next;
                continue;
            }
            grid.setBodyRow(write, grid.bodyRow(read));
            --read;
        }
    }
    for (const Kept &kept : m_kept)
        grid.setBodyRow(kept.row, kept.before);
}
