#pragma once

#include <vector>

// Where find and replace look: every contact cell (全部), one column (当前列)
// or the cells of one or more blocks (选定区域). Rows and columns are the
// grid's own indexes; the header row and the number column are never looked
// in, whatever the scope says.
class FindScope
{
public:
    // The order of the find bar's choice.
    enum Place { Everywhere, CurrentColumn, Selection };

    // Rows top..bottom by columns left..right, both ends included.
    struct Block
    {
        int top = 0;
        int left = 0;
        int bottom = -1;
        int right = -1;

        bool isEmpty() const { return bottom < top || right < left; }
        bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
        bool operator==(const Block &) const = default;
    };

    // A block from two corners in either order.
    static Block blockOf(int row, int col, int rowSel, int colSel);

    FindScope() = default; // every cell
    static FindScope column(int col);
    // An empty list of blocks holds no cell.
    static FindScope blocks(std::vector<Block> blocks);

    Place place() const { return m_place; }
    bool contains(int row, int col) const;
    // The smallest block holding every cell of the scope that lies within
    // `limit`; empty when there is none.
    Block bounds(const Block &limit) const;
    // True when every cell of bounds() is in the scope, so that a walk
    // through the bounds need not ask contains() of each.
    bool fillsBounds() const { return m_place != Selection || m_blocks.size() == 1; }

private:
    Place m_place = Everywhere;
    int m_col = -1;
    std::vector<Block> m_blocks;
};
