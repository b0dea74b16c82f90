#pragma once

class GridModel;

// The grid's own keyboard navigation as a pure function of the grid's state:
// the cell an action leads to, among the scrollable cells only (never into the
// fixed row or column), without wrapping and without adding rows. Where the
// action cannot move, the current cell is returned.
enum class CursorAction {
    Left,
    Right,
    Up,
    Down,
    PageUp,   // one page of rows as the view shows them
    PageDown,
    Home,     // first scrollable column of the row
    End,      // last column of the row
    CtrlHome, // first scrollable cell
    CtrlEnd,  // last cell
};

struct CellPos
{
    int row = 0;
    int col = 0;
    friend bool operator==(const CellPos &, const CellPos &) = default;
};

CellPos moveCursor(const GridModel &grid, CursorAction action);
