#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The one place where contact files turn from bytes into text and back.
//
// Contact files are written in GB18030 with the euro sign as code page 936
// writes it, so a file holds the same bytes that 936 would give it and can
// still hold every character 936 lacks. Files made elsewhere in UTF-8 or
// UTF-16 are recognised and read too.
//
// The converters underneath fail beyond about 2 GiB per call, and may do so
// by returning nothing at all; so every conversion here goes in bounded
// pieces, each piece's result is checked, and a converter that fails raises
// ProgramError(FileError) instead of handing back short text or bytes. Large
// texts are converted on several threads at once.

// The encoding a contact file is read in, and the length of the byte-order
// mark that precedes the text (0 when none).
enum class ContactEncoding { Gb18030, Utf8, Utf16Le, Utf16Be };
struct DetectedEncoding
{
    ContactEncoding encoding = ContactEncoding::Gb18030;
    qsizetype bomSize = 0;
};

// Chooses the encoding of a contact file. A file this program wrote always
// reads back exactly as written, so GB18030 is the answer whenever there is
// doubt:
// - a UTF-8 byte-order mark gives UTF-8, a UTF-16 one (FF FE, FE FF) UTF-16;
// - bytes that are valid UTF-8 throughout, with at least one multi-byte
//   sequence, give UTF-8 only when that reading is clearly the more plausible
//   text. A GB18030 reading that meets bytes forming no character cannot be
//   a file of ours, so it gives UTF-8. A GB18030 reading made of GB2312's
//   characters alone (with ASCII and
//   the euro sign) is always taken: that is what a Chinese list of ours is,
//   and names such as 郑伟 whose bytes happen to be valid UTF-8 stay as
//   written. Otherwise both readings are scored by how common their non-ASCII
//   characters are (GB2312's first level counts most, its second level less,
//   a Chinese character glued to ASCII letters less; Latin, Greek and
//   Cyrillic letters within words count fully), and UTF-8 must score clearly
//   higher. The price: a UTF-8 file without a mark whose only non-ASCII
//   letters are lower-case accents that GB2312 also reads (José as Jos茅)
//   is GB18030;
// - everything else is GB18030.
DetectedEncoding detectContactEncoding(QByteArrayView bytes);

// True when the bytes are valid UTF-8 throughout (plain ASCII included); a
// sequence cut short by the end of the bytes makes them invalid.
bool isUtf8(QByteArrayView bytes);

// Decodes one piece of a file's text (after its byte-order mark) in the given
// encoding. For GB18030 and UTF-8 a file cut into pieces just after a byte
// below 0x30 (which never continues a multi-byte character in either
// encoding) decodes piece by piece to exactly the text decodeContactFile gives
// for the whole; for UTF-16 any cut at an even offset does. So pieces may be
// decoded on several threads at once; contactPieceCut finds such cuts.
//
// GB18030 has one addition from code page 936: a single byte 0x80 is the euro
// sign (U+20AC). Bytes that form no character in the chosen encoding, and a
// sequence cut short by the end of the bytes, become U+FFFD. Invalid bytes
// never fail; a converter that fails raises ProgramError(FileError). The
// text is the converter's reading throughout.
QString decodeContactPiece(QByteArrayView piece, ContactEncoding encoding);

// The first position at or after `from` (and at most bytes.size()) where the
// text after a byte-order mark may be cut into pieces that decode on their
// own, as decodeContactPiece describes.
qsizetype contactPieceCut(QByteArrayView text, qsizetype from, ContactEncoding encoding);

// Decodes the whole content of a contact file: detectContactEncoding, the
// mark dropped, the rest decoded in pieces on several threads.
QString decodeContactFile(QByteArrayView bytes);

// Encodes text for a contact file in GB18030. GB18030 gives the characters of
// code page 936 their 936 bytes, all but the euro sign: that one is written as
// 936's single byte 0x80 (which the decoder reads back), not as GB18030's two
// bytes A2 E3. Characters 936 lacks (emoji, rare Han) take GB18030's
// four-byte form; 936's private-use characters keep GB18030's bytes. A lone
// surrogate, which is no character, is written as U+FFFD.
//
// encodeContactPiece converts one piece (split a text only between whole
// characters, never inside a surrogate pair); encodeContactFile converts any
// text, in pieces on several threads. Both raise ProgramError(FileError) when
// the converter fails.
QByteArray encodeContactPiece(QStringView text);
QByteArray encodeContactFile(QStringView text);

// The bytes encodeContactPiece gives for `text`, written at `out` (which must
// have room for 4 * text.size() + 4 bytes: up to three bytes past the end may
// be overwritten); returns the end of the bytes. `text` must not begin or end
// inside a surrogate pair. With `doubleQuotes`, every '"' is written twice, as
// a CSV field wants it; the bytes are those of encodeContactPiece, so that a
// save's pieces are formatted and encoded in one pass. Raises
// ProgramError(FileError) when the converter fails.
char *appendContactBytes(char *out, QStringView text, bool doubleQuotes = false);

// The first position at or after `from` (and at most text.size()) where a text
// may be cut for encodeContactPiece: not between the halves of a surrogate
// pair.
qsizetype contactTextCut(QStringView text, qsizetype from);
