// The grid model's row filter: which scrollable rows are shown, and the
// shown set kept with its contacts through row operations.
#include "platform/grid/model/GridModel.h"

#include "platform/grid/model/GridErrors.h"

#include <algorithm>

void GridModel::setShownRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int r) { return r < m_fixedRows || r >= Rows(); });
    m_shownRows = std::move(rows);
    m_rowFilter = true;
    // The cursor goes to a shown row; the view starts at one.
    clampScroll();
    geometryChanged();
    contentsChanged();
    if (!isRowShown(m_row)) {
        int row = nextShownRow(m_row);
        if (row >= Rows())
            row = previousShownRow(m_row);
        if (row >= m_fixedRows)
            setCurrentCell(row, m_col, false);
    }
}

void GridModel::showAllRows()
{
    if (!m_rowFilter)
        return;
    m_rowFilter = false;
    m_shownRows.clear();
    m_shownRows.shrink_to_fit();
    clampScroll();
    geometryChanged();
    contentsChanged();
}

bool GridModel::isRowShown(int row) const
{
    if (!m_rowFilter || row < m_fixedRows)
        return true;
    return std::binary_search(m_shownRows.begin(), m_shownRows.end(), row);
}

int GridModel::shownRowCount() const
{
    return m_rowFilter ? int(m_shownRows.size()) : std::max(0, Rows() - m_fixedRows);
}

int GridModel::nextShownRow(int row) const
{
    if (!m_rowFilter || row < m_fixedRows)
        return std::min(row, Rows());
    const auto at = std::lower_bound(m_shownRows.begin(), m_shownRows.end(), row);
    return at == m_shownRows.end() ? Rows() : *at;
}

int GridModel::previousShownRow(int row) const
{
    if (!m_rowFilter || row < m_fixedRows)
        return row;
    const auto at = std::upper_bound(m_shownRows.begin(), m_shownRows.end(), row);
    return at == m_shownRows.begin() ? m_fixedRows - 1 : *(at - 1);
}

int GridModel::scrollIndexOfRow(int row) const
{
    if (!m_rowFilter || row < m_fixedRows)
        return row;
    return m_fixedRows + int(std::lower_bound(m_shownRows.begin(), m_shownRows.end(), row) - m_shownRows.begin());
}

int GridModel::rowAtScrollIndex(int index) const
{
    if (!m_rowFilter || index < m_fixedRows)
        return index;
    const size_t at = size_t(index - m_fixedRows);
    if (m_shownRows.empty())
        return m_fixedRows;
    return m_shownRows[std::min(at, m_shownRows.size() - 1)];
}

void GridModel::filterRowsAppended(int oldRows)
{
    if (!m_rowFilter)
        return;
    for (int r = std::max(oldRows, m_fixedRows); r < Rows(); ++r)
        m_shownRows.push_back(r);
}

void GridModel::filterRowsDropped()
{
    if (!m_rowFilter)
        return;
    // A list with no contact left is a new one: it comes unfiltered.
    if (Rows() <= m_fixedRows) {
        m_rowFilter = false;
        m_shownRows.clear();
        return;
    }
    const auto end = std::lower_bound(m_shownRows.begin(), m_shownRows.end(), Rows());
    m_shownRows.erase(end, m_shownRows.end());
}

void GridModel::filterRowsRemoved(const std::vector<int> &rows)
{
    if (!m_rowFilter || rows.empty())
        return;
    // Each shown row moves up by the removed rows before it.
    std::vector<int> kept;
    kept.reserve(m_shownRows.size());
    size_t removedBefore = 0;
    for (const int r : m_shownRows) {
        while (removedBefore < rows.size() && rows[removedBefore] < r)
            ++removedBefore;
        if (removedBefore < rows.size() && rows[removedBefore] == r)
            continue;
        kept.push_back(r - int(removedBefore));
    }
    m_shownRows = std::move(kept);
}

void GridModel::filterRowsInserted(const std::vector<int> &rows)
{
    if (!m_rowFilter || rows.empty())
        return;
    // `rows` are the new rows' final places; the old rows move down past them.
    std::vector<int> moved;
    moved.reserve(m_shownRows.size() + rows.size());
    size_t inserted = 0;
    for (int r : m_shownRows) {
        while (inserted < rows.size() && rows[inserted] <= r + int(inserted)) {
            moved.push_back(rows[inserted]);
            ++inserted;
        }
        moved.push_back(r + int(inserted));
    }
    for (; inserted < rows.size(); ++inserted)
        moved.push_back(rows[inserted]);
    m_shownRows = std::move(moved);
}

void GridModel::filterRowsPermuted(int firstRow, const std::vector<int> &order)
{
    if (!m_rowFilter || order.empty())
        return;
    const int last = firstRow + int(order.size()) - 1;
    std::vector<int> shown;
    shown.reserve(m_shownRows.size());
    for (const int r : m_shownRows) {
        if (r < firstRow || r > last)
            shown.push_back(r);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        if (std::binary_search(m_shownRows.begin(), m_shownRows.end(), firstRow + order[i]))
            shown.push_back(firstRow + int(i));
    }
    std::sort(shown.begin(), shown.end());
    m_shownRows = std::move(shown);
}
