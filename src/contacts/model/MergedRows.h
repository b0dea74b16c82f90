#pragma once

#include "platform/core/PackedRow.h"

#include <QStringList>

#include <utility>
#include <vector>

class GridModel;

// One merge of a group of contacts: `merged` goes into the first of `rows`
// and the other rows go. Rows are contact indexes (grid row less the fixed
// rows), ascending.
struct MergeStep
{
    std::vector<int> rows;
    PackedRow merged;
};

// The grid's rows before and after merges, so that the merges are one change
// that can be taken back whole: the merged contacts back in their places,
// the others as they were. Rows go as Delete takes them: the row numbers
// (column 0) stay where they stand and the last ones go with the rows.
// Only row handles are kept and moved, never cell texts, so a bulk merge in
// a million contacts costs one pass over the rows after the first one
// removed.
class MergedRows
{
public:
    // Reads what `grid` holds now. `firstRow` is the grid row of contact 0.
    MergedRows(const GridModel &grid, int firstRow, const std::vector<MergeStep> &steps);

    void apply(GridModel &grid) const;
    void revert(GridModel &grid) const;

    int removedCount() const { return int(m_removed.size()); }
    // The bytes of the rows kept here, which may outlive the grid's: what
    // the history counts against its size.
    qsizetype heldBytes() const;
    // The grid row the first merge wrote, where the cursor goes.
    int firstMergedRow() const { return m_kept.empty() ? m_firstRow : m_kept.front().row; }

private:
    struct Kept
    {
        int row;
        PackedRow before;
        PackedRow after;
    };
    int m_firstRow;
    int m_rowsBefore;
    std::vector<Kept> m_kept;                      // grid rows, ascending
    std::vector<std::pair<int, PackedRow>> m_removed; // grid rows, ascending
    QStringList m_lastHeads; // column 0 of the rows at the end, which go
};
