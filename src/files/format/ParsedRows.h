#pragma once

#include "platform/core/PackedRow.h"

#include <vector>

// What a contact file reader gives back. Each row holds the fields of one
// record, field k at cell k - 1 (the grid's contact columns 1, 2, ...; never
// the row-number column). `complete` is false when the text ended in the
// middle of a record; `rows` then still holds every row read, the cut one
// included, so that the caller can keep them as a failed read keeps them.
struct ParsedRows
{
    std::vector<PackedRow> rows;
    bool complete = true;
};
