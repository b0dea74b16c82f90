#pragma once

#include "editing/ListHistory.h"
#include "platform/core/PackedRow.h"

#include <QString>

#include <functional>
#include <vector>

class ContactList;
class ListHistory;
struct SyncOutcome;

// What one sync does to the list, as one step of its history: contact rows
// given new cells, rows taken out, rows appended (numbered on from the
// last). It keeps only the rows it changed, as row handles. Made before the
// change; make() then changes the grid and the step is pushed, so its first
// redo does nothing. Each later undo and redo is told to `crossed` (true:
// undone), so that the sync state learns that the rows went or came back
// by the history, not by the user's hand.
class SyncListStep : public ListStep
{
public:
    SyncListStep(ContactList &list, const SyncOutcome &outcome);
    // Changes the list (once, before the step is pushed).
    void make();
    std::function<void(bool undone)> crossed;

protected:
    void revert() override;
    void apply() override;

private:
    void change();

    struct Replaced
    {
        int row;
        PackedRow before;
        PackedRow after;
    };
    struct Removed
    {
        int row;
        PackedRow body;
        QString lastNumber; // the number of the last position, which goes with the row
    };
    std::vector<Replaced> m_replaced;
    std::vector<Removed> m_removed; // ascending rows
    std::vector<PackedRow> m_appended;
};

// Applies `outcome` to the list as one step of its history, whose undo and
// redo go to `crossed`. This is the one place where the sync meets the
// history.
void applySyncToList(ContactList &list, ListHistory &history, const SyncOutcome &outcome,
                     std::function<void(bool undone)> crossed = {});
