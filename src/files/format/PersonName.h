#pragma once

#include <QString>
#include <QStringView>

// A whole name split into family name and given name, and joined back.
struct NameParts
{
    QString family;
    QString given;
};

// A Chinese name ("张伟", "欧阳娜娜") keeps its family name first: a known
// two-character family name when the name is longer than it, else the first
// character; written with a blank ("王 小明") the first word is the family
// name. A Latin name written with blanks ("Li Na", "John Smith") is read in
// Western order, the last word being the family name; one with a comma
// ("Smith, John") has the family name first. A single word without Han
// characters is a given name.
NameParts splitPersonName(QStringView name);

// True when `name` reads as a Chinese person's name: Han characters alone,
// a common family name (one character, or one of the two-character ones)
// and a given name of one or two characters after it. "张伟", "欧阳娜娜" are;
// "中国移动客服", "招商银行" are not.
bool isChinesePersonName(QStringView name);

// A name as an address book shows it, which may be no person's: a Chinese
// one that isChinesePersonName does not take ("中国移动客服") stays whole as
// the family name; any other is split as splitPersonName does.
NameParts splitDisplayName(QStringView name);

// The whole name for display: family then given, without a space when either
// is written in Han characters, else given, a space, family.
QString joinPersonName(QStringView family, QStringView given);
