#pragma once

#include "sync/model/SyncState.h"

#include <vector>

// Which row of the list is which contact of the last sync. The list has no
// column for an identity and its rows move (a sort, a delete above), so a
// row is recognised by its texts:
//  1. a row whose 21 cells hash as an entry's cells did at the last sync is
//     that contact, unchanged (identical rows pair in their order); then a
//     row that reads as an undone sync step left it (SyncEntry::undone) is
//     that step's contact, and a card whose row that step had added takes
//     no other row;
//  2. a remaining row whose family and given name equal those of exactly one
//     remaining entry (and no other remaining row has that name) is that
//     contact, edited;
//  3. a remaining row and a remaining entry that agree in most of their
//     filled cells (at least two, and at least half of the cells either has
//     filled) are one contact edited, the closest pairs first; skipped when
//     both sides hold more than a few thousand rows, where the cost would
//     grow with their product.
// The cells hold no card identity (no UID), so nothing else can tell. A row
// left unpaired is new here; an entry left unpaired was deleted here.
// Empty rows (the list's blank row) are never contacts.
struct RowMatching
{
    std::vector<int> entryOfRow; // -1: a new row (or an empty one)
    std::vector<int> rowOfEntry; // -1: deleted from the list
};

RowMatching matchRows(const std::vector<ContactCells> &rows, const std::vector<SyncEntry> &entries);
