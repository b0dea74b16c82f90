#include "platform/controls/model/TextBoundaries.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextBoundaries {

namespace {

// Where the pieces of `unit` begin and end, 0 and the length included, in
// order. The walk takes at most one step per character.
QList<int> boundariesOf(const QString &text, Unit unit)
{
    const int length = int(text.size());
    QList<int> positions{0};
    if (unit == Unit::Line || length == 0) {
        if (length > 0)
            positions << length;
        return positions;
    }
    const auto type = unit == Unit::Character ? QTextBoundaryFinder::Grapheme
                    : unit == Unit::Word      ? QTextBoundaryFinder::Word
                                              : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(type, text);
    finder.toStart();
    for (int steps = 0; steps <= length; ++steps) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= positions.last() || next > length)
            break;
        // A word is cut where one starts or ends, not at every chance to
        // break (between two blanks, say).
        // Han characters make no items of their own: there a blank between
        // two runs is the cut.
        const bool edge = unit == Unit::Character
            || (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            || (next < length && text.at(next - 1).isSpace() != text.at(next).isSpace());
        if (edge || next == length)
            positions << int(next);
        if (next == length)
            break;
    }
    if (positions.last() != length)
        positions << length;
    return positions;
}

Piece pieceBetween(const QString &text, int start, int end)
{
    return Piece{text.mid(start, end - start), start, end};
}

int clamped(const QString &text, int offset)
{
    const int length = int(text.size());
    return offset < 0 ? length : std::min(offset, length);
}

} // namespace

Piece at(const QString &text, int offset, Unit unit)
{
    const int length = int(text.size());
    int o = clamped(text, offset);
    if (length == 0 || (unit == Unit::Character && o == length))
        return Piece{{}, o, o};
    // The caret after the last character stands in the last piece.
    if (o == length)
        o = length - 1;
    const QList<int> positions = boundariesOf(text, unit);
    const auto next = std::upper_bound(positions.begin(), positions.end(), o);
    const int end = next == positions.end() ? length : *next;
    const int start = *(next - 1);
    return pieceBetween(text, start, end);
}

Piece before(const QString &text, int offset, Unit unit)
{
    const Piece here = at(text, offset, unit);
    if (here.start == 0)
        return Piece{{}, 0, 0};
    return at(text, here.start - 1, unit);
}

Piece after(const QString &text, int offset, Unit unit)
{
    const int length = int(text.size());
    const Piece here = at(text, offset, unit);
    if (here.end >= length)
        return Piece{{}, length, length};
    return at(text, here.end, unit);
}

} // namespace TextBoundaries
