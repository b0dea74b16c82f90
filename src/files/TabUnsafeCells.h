#pragma once

class GridModel;

// Contact cells a TAB file would not give back as they are: a Tab splits a
// cell and a CR a record on reading, and an LF at the start of a
// first-column cell after the first record joins the CR before it into one
// line end.
int tabUnsafeCellCount(const GridModel &grid);
