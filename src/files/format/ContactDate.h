#pragma once

#include <QString>
#include <QStringView>

// Dates as other programs write them, in the one form the list keeps:
// YYYY-MM-DD, or --MM-DD for a birthday whose year is not known.
//
// Read: 1980-02-29 and 19800229 (a time after them is dropped), --02-29 and
// --0229, 1980/2/29, 1980.2.29 and 1980年2月29日, the month-first 2/28/1979 of
// address books in English, the day-first 28.02.1979 of European ones. A
// year 1604 stands for "no year" (phones write a year-less birthday so).
// Text that is not one of these, or names no real day (2/30/1980), comes back
// as it was: a cell is never lost to a guess.
QString normalisedContactDate(QStringView text);

// True for the two forms normalisedContactDate gives.
bool isFullIsoDate(QStringView text);
bool isYearlessDate(QStringView text);
