#include "editing/find/GridFind.h"

#include "platform/grid/model/GridModel.h"

#include <algorithm>

namespace {

// Cells between two looks at the clock.
constexpr int kCellsPerClockCheck = 512;

struct CellSpace
{
    int firstRow;
    int firstCol;
    int rows;
    int cols;
    qint64 size() const { return qint64(rows) * cols; }
};

CellSpace cellSpaceOf(const GridModel &grid)
{
    const int firstRow = grid.FixedRows();
    const int firstCol = grid.FixedCols();
    return {firstRow, firstCol, std::max(0, grid.Rows() - firstRow), std::max(0, grid.Cols() - firstCol)};
}

} // namespace

void GridFind::start(const FindPattern &pattern, CellPos from, FindDirection direction, bool includeStart)
{
    m_pattern = pattern;
    m_direction = direction;
    const CellSpace space = cellSpaceOf(m_grid);
    if (m_pattern.isEmpty() || space.size() == 0) {
        m_state = State::NotFound;
        return;
    }
    const int row = std::clamp(from.row, space.firstRow, space.firstRow + space.rows - 1);
    int col = from.col;
    if (col < space.firstCol) {
        // Left of the contact cells: the row's first one comes next, and the
        // previous row's last one before.
        col = space.firstCol;
        includeStart = includeStart || direction == FindDirection::Next;
    }
    col = std::min(col, space.firstCol + space.cols - 1);
    qint64 at = qint64(row - space.firstRow) * space.cols + (col - space.firstCol);
    if (!includeStart)
        at += direction == FindDirection::Next ? 1 : -1;
    m_next = (at % space.size() + space.size()) % space.size();
    m_left = space.size();
    m_state = State::Running;
}

GridFind::State GridFind::resume(QDeadlineTimer deadline)
{
    if (m_state != State::Running)
        return m_state;
    const CellSpace space = cellSpaceOf(m_grid);
    const qint64 size = space.size();
    if (size == 0) {
        m_state = State::NotFound;
        return m_state;
    }
    m_left = std::min(m_left, size);
    const qint64 step = m_direction == FindDirection::Next ? 1 : size - 1;
    int sinceClock = 0;
    while (m_left > 0) {
        m_next %= size; // the grid may have shrunk since the last slice
        const int row = space.firstRow + int(m_next / space.cols);
        const int col = space.firstCol + int(m_next % space.cols);
        m_next = (m_next + step) % size;
        --m_left;
        if (m_pattern.matches(m_grid.cellView(row, col))) {
            m_found = {row, col};
            m_state = State::Found;
            return m_state;
        }
        if (++sinceClock == kCellsPerClockCheck) {
            sinceClock = 0;
            if (deadline.hasExpired())
                return m_state;
        }
    }
    m_state = State::NotFound;
    return m_state;
}
