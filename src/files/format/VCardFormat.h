#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <span>
#include <vector>

// Contacts as vCards, so that a list reaches phones and address books.
//
// Written: vCard 3.0 in UTF-8, one BEGIN:VCARD ... END:VCARD per row, CR LF
// after every line, lines longer than 75 octets folded (CR LF and a space)
// without cutting a UTF-8 character, text values escaped (\\ \, \; \n; a CR
// LF or a lone CR in a cell becomes \n). N and FN carry the names, TITLE,
// ORG, TEL;TYPE=WORK / HOME / CELL, EMAIL, ADR (street, city, province,
// postal code, country), BDAY (an ISO date; a date written otherwise as
// BDAY in ISO form and, like any other text, as X-FONARO-BIRTHDAY), URL, X-QQ, NOTE, CATEGORIES, CLASS:PRIVATE for a
// marked row (the mark itself, when it is not "私", as X-FONARO-PRIVATE), and
// X-FONARO-FQQ and X-FONARO-ID-CARD for the two fields no standard property
// holds, so that a list read back from its own export loses nothing.
//
// Read: vCard 2.1, 3.0 and 4.0; folded lines; QUOTED-PRINTABLE with soft line
// breaks; CHARSET=UTF-8, GB18030, GBK and whatever else a decoder knows
// (values without one are UTF-8 when the whole file is, else GB18030); base64
// values (photos) skipped; grouped properties (item1.TEL) read as the
// property; a repeated property's first value to its field and further ones
// into 备注 as "名称: 值"; unknown properties ignored. FN is split into the
// names when N gives none. A card without END:VCARD makes the whole read fail,
// so that an import never takes half a file.
QByteArray writeVCards(std::span<const PackedRow> rows);

// How the cards are cut into pieces for the threads. The bytes are the same
// whatever the pieces; tests make them small.
struct VCardWriteOptions
{
    std::size_t rowsPerPiece = 0; // 0: the transfer chunk (TransferText.h)
    int threads = 0;              // the most at once, the calling one included; 0: every one
};
QByteArray writeVCards(std::span<const PackedRow> rows, const VCardWriteOptions &options);
// The same bytes written to `path` as writeTransferFile (TransferText.h)
// writes them, each piece written as soon as it and those before it are
// made, so that the whole file is never held at once.
void writeVCardFile(const QString &path, std::span<const PackedRow> rows, const VCardWriteOptions &options = {});

struct VCardRead
{
    std::vector<PackedRow> rows; // 21 cells each
    int groups = 0;              // group cards, which are not imported as contacts
};
// The contacts of a vCard file. Throws ProgramError(FileError) saying in a
// few words why the file cannot be imported (a card cut short, no card).
VCardRead readVCards(const QByteArray &bytes);

// How the bytes are cut into pieces at the cards' starts, each piece read on
// a thread and the rows joined in order. The rows are the same whatever the
// pieces; tests make them small, so that pieces end beside folded lines,
// soft line breaks and groups.
struct VCardReadOptions
{
    qsizetype pieceBytes = 0; // 0: chosen by the size and the threads
    int threads = 0;          // the most at once, the calling one included; 0: every one
};
VCardRead readVCards(const QByteArray &bytes, const VCardReadOptions &options);
