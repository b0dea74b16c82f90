#pragma once

#include <QString>

// The piece of a single-line text at, before or after an offset, by
// character, word, sentence or the whole line, as a reader asks for it. Every
// offset is clamped into the text, and every walk over boundaries stops at
// the text's ends, so no question, however odd (the caret after the last
// character, an offset past the end), fails to come back at once.
namespace TextBoundaries {

enum class Unit { Character, Word, Sentence, Line };

struct Piece
{
    QString text;
    int start = 0;
    int end = 0;
};

// `offset` -1 stands for the end of the text.
Piece at(const QString &text, int offset, Unit unit);
Piece before(const QString &text, int offset, Unit unit);
Piece after(const QString &text, int offset, Unit unit);

} // namespace TextBoundaries
