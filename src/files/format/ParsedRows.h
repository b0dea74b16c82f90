#pragma once

#include "platform/core/PackedRow.h"

#include <vector>

// What the CSV and TAB text parsers (CsvFormat.h, TabFormat.h) give back.
// Each row holds the fields of one record, field k at cell k - 1 (the grid's
// contact columns 1, 2, ...; never the row-number column). `complete` is
// false when the text ended in the middle of a record; `rows` then still
// holds every row read, the cut one included. The file reader
// (ParallelRead.h) turns that into a CutShortRead that carries them.
struct ParsedRows
{
    std::vector<PackedRow> rows;
    bool complete = true;
};
