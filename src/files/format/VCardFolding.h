#pragma once

#include <QByteArray>
#include <QByteArrayView>

// vCard content lines are folded so that no physical line passes 75 octets:
// CR LF and a space go in front of the octet that would pass it, never
// between the octets of one UTF-8 character. The export and the CardDAV
// card both write their lines through here.
constexpr qsizetype kVCardLineOctets = 75;

// Appends `line` (UTF-8, without its line end) folded, and CR LF.
void appendFoldedVCardLine(QByteArray &out, QByteArrayView line);

// Folds the line that lies at the end of `out` from `start`, already
// appended unfolded, and appends CR LF: a writer that builds its line in
// place need not copy the lines that are short enough.
void foldVCardLineInPlace(QByteArray &out, qsizetype start);
