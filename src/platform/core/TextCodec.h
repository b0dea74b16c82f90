#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The one place where contact files turn from bytes into text and back.
//
// Contact files are written in GB18030 with the euro sign as code page 936
// writes it, so a file holds the same bytes that 936 would give it and can
// still hold every character 936 lacks. Files made elsewhere in UTF-8 are
// recognised and read too. Both directions work on the whole file at once.

// Decodes the whole content of a contact file.
//
// UTF-8 is taken when the bytes start with the UTF-8 byte-order mark (which is
// dropped), or when they are valid UTF-8 throughout and hold at least one
// multi-byte sequence. Everything else is GB18030, with one addition from code
// page 936: a single byte 0x80 is the euro sign (U+20AC). Bytes that form no
// character in the chosen encoding, and a sequence cut short by the end of the
// bytes, become U+FFFD; decoding never fails.
QString decodeContactFile(const QByteArray &bytes);

// The encoding a contact file is read in, as decodeContactFile chooses it, and
// the length of the byte-order mark that precedes the text (0 when none).
enum class ContactEncoding { Gb18030, Utf8 };
struct DetectedEncoding
{
    ContactEncoding encoding = ContactEncoding::Gb18030;
    qsizetype bomSize = 0;
};
DetectedEncoding detectContactEncoding(QByteArrayView bytes);

// Decodes one piece of a file's text (after its byte-order mark) in the given
// encoding. A file cut into pieces just after a byte below 0x30 (which never
// continues a multi-byte character in either encoding) decodes piece by piece
// to exactly the text decodeContactFile gives for the whole, so pieces may be
// decoded on several threads at once.
QString decodeContactPiece(QByteArrayView piece, ContactEncoding encoding);

// Encodes text for a contact file in GB18030. GB18030 gives the characters of
// code page 936 their 936 bytes, all but the euro sign: that one is written as
// 936's single byte 0x80 (which decodeContactFile reads back), not as
// GB18030's two bytes A2 E3. Characters 936 lacks (emoji, rare Han) take
// GB18030's four-byte form; 936's private-use characters keep GB18030's
// bytes. A lone surrogate, which is no character, is written as U+FFFD.
QByteArray encodeContactFile(QStringView text);
