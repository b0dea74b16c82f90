#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringView>
#include <QUuid>

#include <span>
#include <vector>

// How an exported card names its contact, read from the two name columns as
// people fill them: 姓(名) "张伟" with 名(英文名) "David" is the person 张伟
// (N:张;伟, FN:张伟) whose English name David is a nickname, not
// "张伟David".
struct CardName
{
    QString family;   // N's family name
    QString given;    // N's given name
    QString display;  // FN; empty when the columns hold no name
    QString nickname; // an English name beside a whole Chinese one
};
CardName cardNameOf(QStringView family, QStringView given);

// One UID a row, made from the row's text (a name-based UUID), so that the
// same contact exported twice has the same UID; rows of equal text get
// different ones all the same.
std::vector<QUuid> contactUids(std::span<const PackedRow> rows);
