#pragma once

#include "editing/ListHistory.h"

#include <vector>

// Many rows' cells changed at once and rows appended, as one step (a paste
// of a whole list). The step holds handles only: the rows' other bodies
// (before while the change stands, after once it was taken back), which an
// exchange with the grid's handles swaps in and out, and the appended rows'
// bodies while they are out of the list. Nothing is copied but handles.
class BulkRowsChange : public ListStep
{
public:
    // Made before the change: the cursor and the rows as they stand.
    BulkRowsChange(ContactList &list, const QString &text);

    // Makes the change: `rows` (ascending, existing scrollable rows) take
    // `bodies`, and `appended` go at the end, numbered on. `heldBytes` is
    // what the step may be the last to hold. Where it fails (out of memory)
    // the list is as it was.
    void make(std::vector<int> rows, std::vector<PackedRow> bodies, std::vector<PackedRow> appended,
              qsizetype heldBytes);
    // The cursor after the change, as it stands now.
    void finish() { spotAfter = m_list.spot(); }
    bool changesNothing() const { return m_rows.empty() && m_rowsAfter == m_rowsBefore; }
    // Takes the change back without a copy (after a failure past make()).
    void abandon();
    qsizetype heldBytes() const override { return m_bytes; }

protected:
    void revert() override;
    void apply() override;
    void release() override;

private:
    int m_rowsBefore = 0;
    int m_rowsAfter = 0;
    std::vector<int> m_rows;
    std::vector<PackedRow> m_bodies; // the bodies the grid does not hold now
    std::vector<PackedRow> m_appended; // while taken back
    qsizetype m_bytes = 0;
};
