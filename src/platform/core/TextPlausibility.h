#pragma once

#include <QStringView>
#include <QtGlobal>

// How plausible a text is as what people type into a contact list: names,
// addresses, notes, in any of the scripts they are written in. Used to tell
// the two readings of bytes that are valid both as UTF-8 and as GB18030
// apart, where no rule on the bytes alone can.
//
// The text's cost is a sum of bits, as a simple model of such text would
// give it: each character costs by how common it is within its script, and
// each change of script inside a word costs extra. ASCII costs nothing
// (both readings share it), except as the neighbour that makes a change of
// script. The model:
// - Chinese characters: GB2312's first level (the frequent characters that
//   standard defines) costs least; a character GB2312 lacks is judged by the
//   first levels of Big5 and JIS X 0208 (traditional and Japanese forms),
//   a little dearer; the second levels more, any other Han character most;
//   one word mixing characters only GB2312 has with characters only Big5
//   has costs extra. Kana and the 2350 common Hangul syllables of KS X 1001
//   cost as common characters of their scripts do.
// - Letters of Latin, Greek, Cyrillic, Hebrew and Arabic cost little inside
//   a word of their own script; their rare extensions, marks without a
//   letter, and a capital after a small letter cost more.
// - A change of script inside a word (no space, digit or punctuation
//   between) costs: a Chinese character glued to Latin letters somewhat, one
//   lone Chinese character inside or at the end of a Latin word (Jos茅, the
//   GB18030 reading of José) much more; Latin, Greek, Cyrillic, Hebrew and
//   Arabic letters mixed in one word (НΜ) most.
// - Unreadable characters (U+FFFD), C1 controls and private-use characters
//   cost as much as anything can.
class TextPlausibility
{
public:
    // Adds the cost of `text`. Text may come in pieces; a piece should start
    // and end outside a word, or its first and last characters are judged
    // without their neighbours.
    void add(QStringView text);

    // The cost so far, in bits; more is less plausible.
    double cost() const { return m_cost; }
    // Characters beyond ASCII seen so far.
    qsizetype characters() const { return m_characters; }
    // U+FFFD seen so far.
    qsizetype unreadable() const { return m_unreadable; }

private:
    double m_cost = 0;
    qsizetype m_characters = 0;
    qsizetype m_unreadable = 0;
};

// True when the UTF-8 reading of some bytes is clearly the more plausible
// text than their GB18030 reading, so that the bytes are taken as UTF-8: the
// GB18030 reading stumbles (bytes that form no character: no file of ours),
// or costs more by a margin. In doubt the answer is false: GB18030 is the
// program's own encoding.
bool utf8ReadingIsMorePlausible(const TextPlausibility &utf8, const TextPlausibility &gb18030);
