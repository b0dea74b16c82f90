#pragma once

#include <QByteArrayView>

// How a file that Open reads as a contact list may be another program's
// contacts instead: its first line does not hold the 21 fields of a list,
// or holds the 21 column titles of a header-row export.

// The fields on the first line as the list's CSV reader splits them (a
// quoted field goes on to its closing quote, across lines if need be); 0
// for an empty file.
int csvFirstLineFields(QByteArrayView bytes);

// True when the first line is the title row the header-row export writes.
bool startsWithContactTitles(QByteArrayView bytes);
