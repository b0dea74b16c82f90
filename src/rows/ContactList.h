#pragma once

#include <functional>

class FlexGrid;
class PackedRow;

// Where the cursor and the other corner of the selection stand.
struct GridSpot
{
    int row = 1;
    int col = 1;
    int rowSel = 1;
    int colSel = 1;

    static GridSpot cell(int row, int col) { return {row, col, row, col}; }
};

// The window's contact rows and cursor as the list's features see them: the
// grid's rows, a cursor placed as a user would find it afterwards (in view,
// and the position display telling where), and nothing else of the window.
class ContactList
{
public:
    // `showPosition` rewrites the position display for the cursor as it stands.
    ContactList(FlexGrid &grid, std::function<void()> showPosition);

    FlexGrid &grid() const { return m_grid; }

    GridSpot spot() const;
    // Puts the cursor and the selection at `spot`, clamped to the rows and
    // columns there are now, scrolls it into view and shows the position:
    // the counts may have changed while the cursor stayed where it was.
    void placeCursor(const GridSpot &spot);
    void showPosition() const;

    // The one empty row a new list starts with (and nothing else).
    bool isNewEmptyList() const;

private:
    FlexGrid &m_grid;
    std::function<void()> m_showPosition;
};

// True when a contact row holds no text at all.
bool isBlankRow(const PackedRow &row);
