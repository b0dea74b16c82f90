// GridModel's sizes and scroll position: column widths, row heights, the
// view's extent and the TopRow/LeftCol limits that follow from them.

#include "platform/grid/model/GridModel.h"

#include "platform/grid/model/GridErrors.h"

#include <algorithm>

namespace {

// The largest first index that still shows items first..last fully in
// `avail` twips, scanning up from the last: at least `fixed` and, when the
// last item alone does not fit (or nothing fits), the last.
template<typename SizeOf>
int lastPageStart(int fixed, int last, qint64 avail, SizeOf sizeOf)
{
    if (last < fixed)
        return fixed;
    if (avail <= 0)
        return last;
    qint64 used = 0;
    int first = last + 1;
    while (first > fixed) {
        const int size = sizeOf(first - 1);
        if (used + size > avail)
            break;
        used += size;
        --first;
    }
    return std::min(first, last);
}

// The first index in view after the least scroll that shows `target` fully;
// an item bigger than the view gets its start shown.
template<typename SizeOf>
int leastScrollTo(int target, int first, int fixed, qint64 avail, SizeOf sizeOf)
{
    if (target < fixed)
        return first;
    if (target < first)
        return target;
    qint64 used = 0;
    for (int i = first; i <= target && used <= avail; ++i)
        used += sizeOf(i);
    if (used <= avail)
        return first;
    used = sizeOf(target);
    int start = target;
    while (start > first) {
        const int size = sizeOf(start - 1);
        if (used + size > avail)
            break;
        used += size;
        --start;
    }
    return start;
}

} // namespace

int GridModel::ColWidth(int col) const
{
    if (col < 0 || col >= m_cols)
        throwGridError(ProgramError::SubscriptOutOfRange);
    const int width = m_colWidths[size_t(col)];
    return width < 0 ? m_defaultColWidth : width;
}

void GridModel::setColWidth(int col, int twips)
{
    if (col < 0 || col >= m_cols)
        throwGridError(ProgramError::SubscriptOutOfRange);
    // -1 gives the column back its default width.
    if (twips < -1)
        throwGridError(ProgramError::InvalidPropertyValue);
    if (m_colWidths[size_t(col)] == twips)
        return;
    m_colWidths[size_t(col)] = twips;
    clampScroll();
    geometryChanged();
}

int GridModel::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        throwGridError(ProgramError::SubscriptOutOfRange);
    if (m_rowFilter && !isRowShown(row))
        return 0; // filtered out
    if (size_t(row) >= m_rowHeights.size() || m_rowHeights[size_t(row)] < 0)
        return m_defaultRowHeight;
    return m_rowHeights[size_t(row)];
}

void GridModel::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        throwGridError(ProgramError::SubscriptOutOfRange);
    if (twips < -1)
        throwGridError(ProgramError::InvalidPropertyValue);
    // Only rows up to the last one ever sized take room in the table.
    if (size_t(row) >= m_rowHeights.size()) {
        if (twips == -1)
            return;
        m_rowHeights.resize(size_t(row) + 1, -1);
    }
    if (m_rowHeights[size_t(row)] == twips)
        return;
    m_rowHeights[size_t(row)] = twips;
    clampScroll();
    geometryChanged();
}

int GridModel::defaultRowHeight() const
{
    return m_defaultRowHeight;
}

void GridModel::setDefaultRowHeight(int twips)
{
    if (twips < 0)
        throwGridError(ProgramError::InvalidPropertyValue);
    if (twips == m_defaultRowHeight)
        return;
    m_defaultRowHeight = twips;
    clampScroll();
    geometryChanged();
}

int GridModel::TopRow() const
{
    return m_topRow;
}

void GridModel::setTopRow(int topRow)
{
    if (topRow < m_fixedRows || topRow >= Rows())
        throwGridError(ProgramError::InvalidRowValue);
    topRow = std::min(topRow, maxTopRow());
    if (topRow == m_topRow)
        return;
    m_topRow = topRow;
    geometryChanged();
}

int GridModel::LeftCol() const
{
    return m_leftCol;
}

void GridModel::setLeftCol(int leftCol)
{
    if (leftCol < m_fixedCols || leftCol >= m_cols)
        throwGridError(ProgramError::InvalidColValue);
    leftCol = std::min(leftCol, maxLeftCol());
    if (leftCol == m_leftCol)
        return;
    m_leftCol = leftCol;
    geometryChanged();
}

void GridModel::setViewportSize(int widthTwips, int heightTwips)
{
    widthTwips = std::max(0, widthTwips);
    heightTwips = std::max(0, heightTwips);
    if (widthTwips == m_viewWidth && heightTwips == m_viewHeight)
        return;
    m_viewWidth = widthTwips;
    m_viewHeight = heightTwips;
    clampScroll();
    geometryChanged();
}

int GridModel::viewportWidth() const
{
    return m_viewWidth;
}

int GridModel::viewportHeight() const
{
    return m_viewHeight;
}

int GridModel::scrollableHeight() const
{
    if (m_viewHeight <= 0)
        return 0;
    int fixed = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        fixed += RowHeight(r);
    return m_viewHeight - fixed;
}

int GridModel::scrollableWidth() const
{
    if (m_viewWidth <= 0)
        return 0;
    int fixed = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        fixed += ColWidth(c);
    return m_viewWidth - fixed;
}

int GridModel::maxTopRow() const
{
    if (m_rowFilter) {
        // The same scan over the shown rows alone.
        const qint64 avail = scrollableHeight();
        int first = previousShownRow(Rows() - 1);
        if (first < m_fixedRows)
            return m_fixedRows;
        if (avail <= 0)
            return first;
        qint64 used = RowHeight(first);
        for (int above = previousShownRow(first - 1); above >= m_fixedRows; above = previousShownRow(above - 1)) {
            if (used + RowHeight(above) > avail)
                break;
            used += RowHeight(above);
            first = above;
        }
        return first;
    }
    return lastPageStart(m_fixedRows, Rows() - 1, scrollableHeight(),
                         [this](int row) { return RowHeight(row); });
}

int GridModel::maxLeftCol() const
{
    return lastPageStart(m_fixedCols, m_cols - 1, scrollableWidth(),
                         [this](int col) { return ColWidth(col); });
}

void GridModel::clampScroll()
{
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    if (m_rowFilter && !isRowShown(m_topRow)) {
        const int next = nextShownRow(m_topRow);
        m_topRow = next < Rows() ? std::min(next, std::max(m_fixedRows, maxTopRow())) : std::max(m_fixedRows, maxTopRow());
    }
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
}

void GridModel::scrollCurrentCellIntoView()
{
    int top = m_topRow;
    if (m_rowFilter) {
        // Counted in shown rows: hidden ones between take no room and are
        // not visited.
        const int target = scrollIndexOfRow(m_row);
        const int first = scrollIndexOfRow(m_topRow);
        top = rowAtScrollIndex(leastScrollTo(target, first, m_fixedRows, scrollableHeight(),
                                             [this](int index) { return RowHeight(rowAtScrollIndex(index)); }));
    } else {
        top = leastScrollTo(m_row, m_topRow, m_fixedRows, scrollableHeight(),
                            [this](int row) { return RowHeight(row); });
    }
    const int left = leastScrollTo(m_col, m_leftCol, m_fixedCols, scrollableWidth(),
                                   [this](int col) { return ColWidth(col); });
    const int oldTop = m_topRow;
    const int oldLeft = m_leftCol;
    m_topRow = top;
    m_leftCol = left;
    clampScroll();
    if (m_topRow != oldTop || m_leftCol != oldLeft)
        geometryChanged();
}
