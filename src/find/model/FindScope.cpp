#include "find/model/FindScope.h"

#include <algorithm>

FindScope::Block FindScope::blockOf(int row, int col, int rowSel, int colSel)
{
    return {std::min(row, rowSel), std::min(col, colSel), std::max(row, rowSel), std::max(col, colSel)};
}

FindScope FindScope::column(int col)
{
    FindScope scope;
    scope.m_place = CurrentColumn;
    scope.m_col = col;
    return scope;
}

FindScope FindScope::blocks(std::vector<Block> blocks)
{
    FindScope scope;
    scope.m_place = Selection;
    std::erase_if(blocks, [](const Block &block) { return block.isEmpty(); });
    scope.m_blocks = std::move(blocks);
    return scope;
}

bool FindScope::contains(int row, int col) const
{
    switch (m_place) {
    case Everywhere:
        return true;
    case CurrentColumn:
        return col == m_col;
    case Selection:
        return std::any_of(m_blocks.begin(), m_blocks.end(),
                           [row, col](const Block &block) { return block.contains(row, col); });
    }
    return false;
}

FindScope::Block FindScope::bounds(const Block &limit) const
{
    auto clipped = [&limit](const Block &block) {
        return Block{std::max(block.top, limit.top), std::max(block.left, limit.left),
                     std::min(block.bottom, limit.bottom), std::min(block.right, limit.right)};
    };
    switch (m_place) {
    case Everywhere:
        return limit;
    case CurrentColumn:
        return clipped({limit.top, m_col, limit.bottom, m_col});
    case Selection:
        break;
    }
    Block all;
    for (const Block &block : m_blocks) {
        const Block part = clipped(block);
        if (part.isEmpty())
            continue;
        if (all.isEmpty()) {
            all = part;
            continue;
        }
        all = {std::min(all.top, part.top), std::min(all.left, part.left), std::max(all.bottom, part.bottom),
               std::max(all.right, part.right)};
    }
    return all;
}
