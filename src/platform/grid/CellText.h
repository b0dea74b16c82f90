#pragma once

#include <QString>

class QFontMetrics;

// What a cell shows of its text, so that a cut value never passes for the
// whole one: a first line that does not fit ends in "…"; a text of several
// lines shows its first line followed by kMoreLinesMark (the line shortened
// with "…" so that the mark stays in view). `width` is the pixels between
// the cell's paddings. Costs one layout of at most `width` + 1 characters,
// whatever the cell holds.
QString cellDisplayText(const QFontMetrics &metrics, const QString &text, int width);

// Follows the first line of a cell that holds more lines.
inline constexpr char16_t kMoreLinesMark = u'\u00b6'; // ¶
