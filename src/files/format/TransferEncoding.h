#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The encodings a CSV file from another program may be in, as the import
// offers them, and the reading of its bytes in one of them.
enum class TransferEncoding { Utf8, Gb18030, Big5, Utf16, Windows1252 };

// In the order the choice lists them.
QList<TransferEncoding> transferEncodings();
QString transferEncodingName(TransferEncoding encoding);

// The encoding the bytes most likely are in: a byte-order mark decides;
// then UTF-16 by its zero bytes, UTF-8 and GB18030 as the list's own files
// are told apart; bytes that GB18030 cannot read, or reads as pairs whose
// second byte is ASCII more often than Chinese text has them, are Big5 (pairs
// again) or Windows-1252 (single accented letters between ASCII).
TransferEncoding detectTransferEncoding(QByteArrayView bytes);

struct DecodedTransferText
{
    QString text;
    qsizetype invalid = 0; // characters that stand for bytes the encoding does not read (U+FFFD)
    int firstInvalidLine = 0; // the line of the first of them (1 = the first line); 0 when none
};

// The bytes as text in `encoding`, a byte-order mark of it dropped.
DecodedTransferText decodeTransferText(QByteArrayView bytes, TransferEncoding encoding);

// The byte-order mark decodeTransferText drops at the start of `bytes`
// (UTF-8 only; a UTF-16 text is decoded whole).
qsizetype transferMarkSize(QByteArrayView bytes, TransferEncoding encoding);

// One piece of the bytes after that mark, in an encoding other than UTF-16.
// Cut just after an ASCII byte (which ends every character of these
// encodings), the pieces decode one by one to exactly the text
// decodeTransferText gives for the whole, so they may be decoded on several
// threads at once.
QString decodeTransferPiece(QByteArrayView piece, TransferEncoding encoding);
