#include "platform/core/TextCodec.h"

#include "platform/core/TextCodecDetail.h"

#include <QStringDecoder>

#include <vector>

// Telling a contact file's encoding from its bytes: a byte-order mark, else
// whether they are valid UTF-8, and which reading is the more plausible text.

using namespace TextCodecDetail;

namespace {

enum class Utf8Scan { Invalid, AsciiOnly, MultiByte };

// Whether the bytes are valid UTF-8 throughout (no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut short at the end) and
// whether they hold a multi-byte sequence. A GBK file fails at its first
// Chinese character, so the usual cost is small.
Utf8Scan scanUtf8(QByteArrayView bytes)
{
    const uchar *p = bytesOf(bytes);
    const uchar *const end = p + bytes.size();
    bool multiByte = false;
    while (p < end) {
        p += asciiRun(p, end);
        if (p == end)
            break;
        const uchar lead = *p;
        qsizetype length;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return Utf8Scan::Invalid;
        if (end - p < length)
            return Utf8Scan::Invalid;
        for (qsizetype i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return Utf8Scan::Invalid;
        }
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F)
            || (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F)) {
            return Utf8Scan::Invalid;
        }
        p += length;
        multiByte = true;
    }
    return multiByte ? Utf8Scan::MultiByte : Utf8Scan::AsciiOnly;
}

bool isMultiByteUtf8(QByteArrayView bytes)
{
    return scanUtf8(bytes) == Utf8Scan::MultiByte;
}

// ---------------------------------------------------------------------------
// Telling our own GB18030 from UTF-8

enum CharClass : quint8 { Other, Level1, Level2, Punctuation, Symbol, Letter };
// Marks, beside its class, a character that GB2312 has.
constexpr quint8 kInGb2312 = 0x80;

// The class of every BMP character, from Qt's own GB18030 decoder: GB2312's
// rows B0-D7 are its first level (3755 common characters; row D7 ends at
// FA), D8-F7 its second (3008), A1 and A3 punctuation and full-width forms,
// the other rows A2-A9 symbols.
std::vector<quint8> buildCharClasses()
{
    std::vector<quint8> classes(0x10000, Other);
    QStringDecoder decoder(kGb18030);
    for (int lead = 0xA1; lead <= 0xF7; ++lead) {
        CharClass cls;
        if (lead >= 0xB0 && lead <= 0xD7)
            cls = Level1;
        else if (lead >= 0xD8)
            cls = Level2;
        else if (lead == 0xA1 || lead == 0xA3)
            cls = Punctuation;
        else if (lead <= 0xA9)
            cls = Symbol;
        else
            continue;
        const int lastTrail = lead == 0xD7 ? 0xF9 : 0xFE;
        for (int trail = 0xA1; trail <= lastTrail; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            const QString c = decoder.decode(QByteArrayView(pair, 2));
            if (c.size() == 1 && !(c[0].unicode() >= 0xE000 && c[0].unicode() <= 0xF8FF)
                && c[0] != QChar::ReplacementCharacter) {
                classes[c[0].unicode()] = cls | kInGb2312;
            }
        }
    }
    // Latin-1 and Latin Extended-A (the letters of European languages),
    // Greek and Cyrillic.
    for (char32_t u = 0xC0; u <= 0x4FF; ++u) {
        if ((u <= 0x17F || u >= 0x370) && QChar::isLetter(u))
            classes[u] = Letter | (classes[u] & kInGb2312);
    }
    return classes;
}

const std::vector<quint8> &charClasses()
{
    static const std::vector<quint8> classes = buildCharClasses();
    return classes;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// How common the non-ASCII characters of one reading are: a sum of weights and
// the number of characters weighed.
struct Plausibility
{
    double weight = 0;
    qsizetype characters = 0;
    qsizetype outsideGb2312 = 0; // characters that GB2312 (with the euro sign) lacks
    qsizetype unreadable = 0; // U+FFFD
    double score() const { return characters ? weight / double(characters) : 0; }
};

bool isWordLetter(QChar c, const std::vector<quint8> &classes)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (classes[u] & ~kInGb2312) == Letter;
}

// A Chinese character glued to ASCII letters, or a letter beyond ASCII apart
// from any other letter, is what one reading of the other encoding's bytes
// looks like (José read as GB18030 is "Jos茅"; 茅 read as UTF-8 is a lone é),
// so each counts for less than it does in its usual company.
void weigh(QStringView text, Plausibility &p)
{
    const std::vector<quint8> &classes = charClasses();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80)
            continue;
        ++p.characters;
        p.unreadable += c == QChar::ReplacementCharacter;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Emoji are common in lists made elsewhere; no other character
            // beyond the BMP is.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i]);
            if (u >= 0x1F000 && u <= 0x1FAFF)
                p.weight += 0.8;
            ++p.outsideGb2312;
            continue;
        }
        const bool afterLetter = i > 0 && isWordLetter(text[i - 1], classes);
        const bool beforeLetter = i + 1 < text.size() && isWordLetter(text[i + 1], classes);
        const bool gluedToAscii = (i > 0 && isAsciiLetter(text[i - 1]))
            || (i + 1 < text.size() && isAsciiLetter(text[i + 1]));
        switch (CharClass(classes[c.unicode()] & ~kInGb2312)) {
        case Level1:
            p.weight += gluedToAscii ? 0.5 : 1.0;
            break;
        case Level2:
            p.weight += gluedToAscii ? 0.25 : 0.5;
            break;
        case Punctuation:
            p.weight += 0.8;
            break;
        case Symbol:
            p.weight += 0.3;
            break;
        case Letter:
            p.weight += afterLetter || beforeLetter ? 1.0 : 0.5;
            break;
        case Other:
            break;
        }
        if (!(classes[c.unicode()] & kInGb2312) && c.unicode() != kEuro)
            ++p.outsideGb2312;
    }
}

// True when the UTF-8 reading of bytes that are valid UTF-8 is clearly the
// more plausible text. Pieces that hold nothing but ASCII are skipped, and the
// weighing stops once enough characters have been seen, so a large file costs
// little.
bool utf8IsClearlyMorePlausible(QByteArrayView bytes)
{
    constexpr qsizetype kChunk = 64 << 10;
    constexpr qsizetype kEnough = 8192;
    Plausibility utf8;
    Plausibility gb;
    const uchar *p = bytesOf(bytes);
    qsizetype from = 0;
    while (from < bytes.size() && (utf8.characters < kEnough || gb.characters < kEnough)) {
        // Every byte of an ASCII run that starts where both encodings decode
        // afresh is a character of its own; a few of them before the first
        // non-ASCII byte are weighed with it, for the letters next to it.
        const qsizetype runStart = from;
        from += asciiRun(p + from, p + bytes.size());
        if (from == bytes.size())
            break;
        const qsizetype start = std::max(runStart, from - 16);
        qsizetype end = contactPieceCut(bytes, std::min(bytes.size(), from + kChunk), ContactEncoding::Gb18030);
        if (end - start > 4 * kChunk) // no cut near: end after a whole sequence
            end = start + gbCallCut(bytes.sliced(start), 4 * kChunk);
        const QByteArrayView chunk = bytes.sliced(start, end - start);
        weigh(decodeContactPiece(chunk, ContactEncoding::Utf8), utf8);
        weigh(decodeContactPiece(chunk, ContactEncoding::Gb18030), gb);
        from = end;
    }
    // Our files are GB18030 throughout: one whose GB18030 reading stumbles is
    // not ours (our U+FFFD, bytes 84 31 A4 37, is never valid UTF-8). A
    // GB18030 reading made of nothing but GB2312's characters (and ASCII) is
    // what this program writes for Chinese lists: such a file stays ours,
    // whatever its UTF-8 reading. Otherwise UTF-8 must win clearly: by a
    // quarter of the share, and by more than what one or two characters
    // could tip.
    if (gb.unreadable > 0)
        return true;
    if (gb.outsideGb2312 == 0)
        return false;
    return utf8.score() > gb.score() + 0.25 && utf8.weight - gb.weight > 1.0;
}
} // namespace

bool isUtf8(QByteArrayView bytes)
{
    return scanUtf8(bytes) != Utf8Scan::Invalid;
}

DetectedEncoding detectContactEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {ContactEncoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {ContactEncoding::Utf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {ContactEncoding::Utf16Be, 2};
    if (isMultiByteUtf8(bytes) && utf8IsClearlyMorePlausible(bytes))
        return {ContactEncoding::Utf8, 0};
    return {ContactEncoding::Gb18030, 0};
}
