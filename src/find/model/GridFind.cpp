#include "find/model/GridFind.h"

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
    m_next %= size; // the grid may have shrunk since the last slice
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
        const bool hit = m_grid.isRowShown(row) && m_pattern.matches(m_grid.cellView(row, col));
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
