#pragma once

#include <QStringView>

#include <vector>

class RowStore;

// The grid's generic ascending order of rows firstRow..lastRow by the key
// columns firstKey..lastKey (the first key decides first). Element i is the
// offset from firstRow of the row that belongs at firstRow + i. Stable.
//
// A text that reads as a number compares by value and before any other text;
// other texts compare in Simplified-Chinese collation (pinyin for Han,
// case-insensitive Latin), the empty text first among them.
//
// Memory running out fails it with std::bad_alloc, from whichever thread it
// ran out on; the rows are not touched.
std::vector<int> genericSortOrder(const RowStore &cells, int firstRow, int lastRow, int firstKey,
                                  int lastKey);

// Opens the collation the sort uses and tries it against QCollator's once,
// as the first sort of the process otherwise does before it can begin (it
// loads ICU's Chinese collation data). Safe on any thread: a window starts
// it on a worker while it is made.
void prepareCollation();

// Makes texts collate through QCollator's own keys, as on a build of Qt whose
// collation ICU's keys do not match: the way a sort takes there, tried
// anywhere.
void sortByQCollatorKeysOnlyForTesting(bool only);

// Whether `text`, spaces around it ignored, reads as a finite number for the
// sort (sign, digits, optional fraction and exponent), and its value.
bool readsAsSortNumber(QStringView text, double *value);

// Whether `text` is written only with characters whose collation order is
// their code order (ASCII digits, space, '-', '.', '/'): such texts collate
// exactly as their UTF-16 units compare, and the sort compares them so.
bool collatesAsCodeUnits(QStringView text);
