#pragma once

#include "files/format/ContactFields.h"
#include "sync/model/CardProperties.h"

#include <QString>

#include <array>

class PackedRow;

// The 21 cells of one contact, field k as ContactField numbers them.
using ContactCells = std::array<QString, ContactField::Count>;

ContactCells cellsOfRow(const PackedRow &row);
PackedRow rowOfCells(const ContactCells &cells);
// True when every cell is empty (the blank row a new list starts with).
bool cellsAreEmpty(const ContactCells &cells);

// What a card holds in the list's columns: N (or FN split when N names no
// one), TITLE, ORG's first part, the first TEL typed WORK, HOME and CELL (an
// untyped TEL counts as the mobile when no TEL is typed CELL), the first
// EMAIL, the first ADR's street to country, BDAY (X-FONARO-BIRTHDAY wins),
// URL, X-QQ, X-FONARO-FQQ, X-FONARO-ID-CARD, NOTE, CATEGORIES and
// CLASS:PRIVATE (X-FONARO-PRIVATE wins). Everything else on the card has no
// column and is never touched.
ContactCells cardCells(const CardProperties &card);

// Writes into `card` the columns whose text differs between `before` (the
// cells the card gave at the last sync) and `after` (the row now), each into
// the very property (and component) it was read from; a column emptied
// removes its property (a component empties), a column filled where the card
// had no property adds one. FN follows a changed name. Nothing else on the
// card changes, so properties the list has no column for survive an upload.
void writeCells(CardProperties &card, const ContactCells &before, const ContactCells &after);

// A new vCard 3.0 with `uid` holding `cells`.
CardProperties newCard(const QString &uid, const ContactCells &cells);
