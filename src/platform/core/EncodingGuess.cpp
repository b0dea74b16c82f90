#include "platform/core/TextCodec.h"

#include "platform/core/TextCodecDetail.h"
#include "platform/core/TextPlausibility.h"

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

// True when the UTF-8 reading of bytes that are valid UTF-8 is clearly the
// more plausible text. Pieces that hold nothing but ASCII are skipped, and the
// weighing stops once enough characters have been seen, so a large file costs
// little.
bool utf8IsClearlyMorePlausible(QByteArrayView bytes)
{
    constexpr qsizetype kChunk = 64 << 10;
    constexpr qsizetype kEnough = 8192;
    TextPlausibility utf8;
    TextPlausibility gb;
    const uchar *p = bytesOf(bytes);
    qsizetype from = 0;
    while (from < bytes.size() && (utf8.characters() < kEnough || gb.characters() < kEnough)) {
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
        utf8.add(decodeContactPiece(chunk, ContactEncoding::Utf8));
        gb.add(decodeContactPiece(chunk, ContactEncoding::Gb18030));
        from = end;
    }
    return utf8ReadingIsMorePlausible(utf8, gb);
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
