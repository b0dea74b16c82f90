#include "find/model/GridFind.h"

#include "platform/grid/model/GridModel.h"

#include <algorithm>

namespace {

// Cells between two looks at the clock.
constexpr int kCellsPerClockCheck = 512;

// The contact cells within the scope's bounds, walked in reading order.
struct CellSpace
{
    int firstRow;
    int firstCol;
    int rows;
    int cols;
    qint64 size() const { return qint64(rows) * cols; }
};

CellSpace cellSpaceOf(const GridModel &grid, const FindScope &scope)
{
    const FindScope::Block limit{grid.FixedRows(), grid.FixedCols(), grid.Rows() - 1, grid.Cols() - 1};
    const FindScope::Block bounds = scope.bounds(limit);
    if (bounds.isEmpty())
        return {limit.top, limit.left, 0, 0};
    return {bounds.top, bounds.left, bounds.bottom - bounds.top + 1, bounds.right - bounds.left + 1};
}

// The place of the first cell to look at: `from` itself when it is in the
// space and `includeStart`, else the next one in reading order (Next) or
// the one before (Previous), wrapping round.
qint64 startPosition(const CellSpace &space, CellPos from, FindDirection direction, bool includeStart)
{
    const bool forward = direction == FindDirection::Next;
    const qint64 row = from.row - space.firstRow;
    const qint64 col = from.col - space.firstCol;
    qint64 at;
    if (row < 0)
        at = forward ? 0 : -1;
    else if (row >= space.rows)
        at = forward ? 0 : space.size() - 1;
    else if (col < 0)
        at = row * space.cols - (forward ? 0 : 1);
    else if (col >= space.cols)
        at = row * space.cols + (forward ? space.cols : space.cols - 1);
    else
        at = row * space.cols + col + (includeStart ? 0 : forward ? 1 : -1);
    return (at % space.size() + space.size()) % space.size();
}

} // namespace

void GridFind::start(const FindPattern &pattern, CellPos from, FindDirection direction, bool includeStart,
                     const FindScope &scope)
{
    m_pattern = pattern;
    m_scope = scope;
    m_direction = direction;
    const CellSpace space = cellSpaceOf(m_grid, m_scope);
    if (m_pattern.isEmpty() || space.size() == 0) {
        m_state = State::NotFound;
        return;
    }
    m_next = startPosition(space, from, direction, includeStart);
    m_left = space.size();
    m_state = State::Running;
}

GridFind::State GridFind::resume(QDeadlineTimer deadline)
{
    if (m_state != State::Running)
        return m_state;
    const CellSpace space = cellSpaceOf(m_grid, m_scope);
    const qint64 size = space.size();
    if (size == 0) {
        m_state = State::NotFound;
        return m_state;
    }
    m_left = std::min(m_left, size);
    m_next %= size; // the grid may have shrunk since the last slice
    const bool everyCell = m_scope.fillsBounds();
    // The cell walks by steps, not by dividing the position each time.
    const int lastRow = space.firstRow + space.rows - 1;
    const int lastCol = space.firstCol + space.cols - 1;
    int row = space.firstRow + int(m_next / space.cols);
    int col = space.firstCol + int(m_next % space.cols);
    const bool forward = m_direction == FindDirection::Next;
    auto advance = [&] {
        if (forward) {
            if (++col > lastCol) {
                col = space.firstCol;
                row = row == lastRow ? space.firstRow : row + 1;
            }
        } else if (--col < space.firstCol) {
            col = lastCol;
            row = row == space.firstRow ? lastRow : row - 1;
        }
    };
    auto position = [&] { return qint64(row - space.firstRow) * space.cols + (col - space.firstCol); };
    int sinceClock = 0;
    while (m_left > 0) {
        // Rows a filter hides are not looked in: a match there could not be shown.
        const bool hit = (everyCell || m_scope.contains(row, col)) && m_grid.isRowShown(row)
            && m_pattern.matches(m_grid.cellView(row, col));
        --m_left;
        if (hit) {
            m_found = {row, col};
            advance();
            m_next = position();
            m_state = State::Found;
            return m_state;
        }
        advance();
        if (++sinceClock == kCellsPerClockCheck) {
            sinceClock = 0;
            if (deadline.hasExpired()) {
                m_next = position();
                return m_state;
            }
        }
    }
    m_state = State::NotFound;
    return m_state;
}
