#include "platform/core/TextCodec.h"

#include "platform/core/TextCodecDetail.h"
#include "platform/core/Parallel.h"
#include "platform/core/ProgramError.h"

#include <QStringDecoder>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bytes of a contact file into text: GB18030, UTF-8 and UTF-16, in pieces on
// several threads. GB18030's ASCII, euro sign and pairs are read from a table
// that is made once, on the first call, from the converter's own reading of
// every pair; the rest (four-byte sequences, bytes that form no character)
// goes through the converter, so the text is the converter's reading
// throughout.

using namespace TextCodecDetail;

void TextCodecDetail::conversionFailed()
{
    throw ProgramError(ProgramError::FileError, QStringLiteral("text conversion failed"));
}

namespace {

// ---------------------------------------------------------------------------
// GB18030 decoding

// The length of the GB18030 sequence that starts at `at`, split the way the
// decoder splits the bytes: 1 for a single byte and for a byte that starts
// nothing valid (the decoder then goes on with the next byte), 2 or 4 for a
// sequence, 0 when the bytes end before the sequence does.
qsizetype sequenceLength(const uchar *p, qsizetype at, qsizetype size)
{
    const uchar lead = p[at];
    if (lead < 0x81 || lead == 0xFF)
        return 1;
    if (at + 1 >= size)
        return 0;
    const uchar second = p[at + 1];
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
        return 2;
    if (second < 0x30 || second > 0x39)
        return 1;
    if (at + 2 >= size)
        return 0;
    if (p[at + 2] < 0x81 || p[at + 2] == 0xFF)
        return 1;
    if (at + 3 >= size)
        return 0;
    if (p[at + 3] < 0x30 || p[at + 3] > 0x39)
        return 1;
    return 4;
}

// A position in [floor, pos] where a sequence starts for certain: no byte
// below 0x30 ever continues a sequence, so the byte after the last such byte
// before `pos` starts one. `floor` must start a sequence itself.
qsizetype sequenceStartBefore(const uchar *p, qsizetype floor, qsizetype pos)
{
    for (qsizetype i = pos; i > floor; --i) {
        if (p[i - 1] < 0x30)
            return i;
    }
    return floor;
}

// A cut in (0, limit] of bytes that start a sequence, after which the decoder
// starts afresh: after a byte below 0x30 or after 0xFF (which never continues
// a sequence either), else, in bytes without any such byte, after the last
// whole sequence found by walking them.
qsizetype gbCallCutIn(QByteArrayView bytes, qsizetype limit)
{
    const uchar *p = bytesOf(bytes);
    for (qsizetype i = limit; i > limit / 2; --i) {
        if (p[i - 1] < 0x30 || p[i - 1] == 0xFF)
            return i;
    }
    qsizetype at = 0;
    for (;;) {
        const qsizetype length = sequenceLength(p, at, bytes.size());
        if (length == 0 || at + length > limit)
            return at;
        at += length;
    }
}

// Feeds the decoder bytes that start a sequence and end after a whole one, in
// calls of bounded size, each checked: every sequence is at most four bytes
// and gives at least one UTF-16 unit, so a call that gives fewer units than a
// quarter of its bytes has failed.
template <typename CallCut>
QChar *appendChecked(QStringDecoder &decoder, QChar *out, QByteArrayView bytes, CallCut callCut)
{
    while (!bytes.isEmpty()) {
        const qsizetype take = bytes.size() > kMaxCallBytes ? callCut(bytes, kMaxCallBytes) : bytes.size();
        QChar *const before = out;
        out = decoder.appendToBuffer(out, bytes.first(take));
        if ((out - before) * 4 < take)
            conversionFailed();
        bytes = bytes.sliced(take);
    }
    return out;
}

QChar *appendGb18030(QStringDecoder &decoder, QChar *out, QByteArrayView bytes)
{
    return appendChecked(decoder, out, bytes, gbCallCutIn);
}

// GB18030 has no single byte 0x80, so the decoder alone turns 936's euro sign
// into U+FFFD. Where 0x80 stands as a character of its own (not as the second
// byte of a pair) the bytes are decoded in pieces that end with it, and its
// U+FFFD becomes the euro sign. Only the bytes near each 0x80 are walked one by
// one. Writes at most bytes.size() units to `out`. The decoder must be between
// sequences; it is so again when the bytes end with a byte below 0x30.
QChar *decodeGb18030(QStringDecoder &decoder, QChar *const start, QByteArrayView bytes)
{
    const uchar *p = bytesOf(bytes);
    const qsizetype size = bytes.size();
    QChar *out = start;

    qsizetype pieceStart = 0;
    qsizetype sequenceStart = 0; // a position known to start a sequence
    qsizetype searchFrom = 0;
    while (searchFrom < size) {
        const void *found = std::memchr(p + searchFrom, kEuroByte, size - searchFrom);
        if (!found)
            break;
        const qsizetype at = static_cast<const uchar *>(found) - p;
        sequenceStart = sequenceStartBefore(p, sequenceStart, at);
        while (sequenceStart < at)
            sequenceStart += sequenceLength(p, sequenceStart, size);
        if (sequenceStart == at) {
            // The decoder sees the 0x80 too, so that it finishes whatever
            // came before it, and reads it as one unreadable character.
            out = appendGb18030(decoder, out, bytes.sliced(pieceStart, at + 1 - pieceStart));
            if (out != start && out[-1] == QChar::ReplacementCharacter)
                out[-1] = QChar(kEuro);
            pieceStart = sequenceStart = at + 1;
        }
        searchFrom = at + 1;
    }

    // The decoder would keep a sequence cut short by the end of the bytes to
    // itself; it stands for one unreadable character instead.
    qsizetype end = size;
    for (qsizetype at = sequenceStartBefore(p, std::max(sequenceStart, pieceStart), size);
         at < size;) {
        const qsizetype length = sequenceLength(p, at, size);
        if (length == 0) {
            end = at;
            break;
        }
        at += length;
    }
    out = appendGb18030(decoder, out, bytes.sliced(pieceStart, end - pieceStart));
    if (end < size)
        *out++ = QChar::ReplacementCharacter;
    return out;
}

QStringDecoder gb18030Decoder()
{
    QStringDecoder decoder(kGb18030);
    if (!decoder.isValid())
        conversionFailed();
    return decoder;
}

// The converter's reading of every GB18030 pair, and of the single bytes the
// table-driven decoder passes on by itself, so that most text is decoded
// without the converter.
struct Gb18030Pairs
{
    static constexpr int kFirstTrail = 0x40;
    static constexpr int kTrails = 0x100 - kFirstTrail;
    // The unit of lead 0x81 + i and trail kFirstTrail + j at i * kTrails + j;
    // U+FFFD for a pair that the table leaves to the converter.
    std::array<char16_t, 0x7E * kTrails> units;
    char16_t euro = QChar::ReplacementCharacter; // a single byte 0x80
    // False when the converter does not read ASCII as itself or 0x80 as one
    // character: then every byte goes through the converter.
    bool usable = false;
};

// Made from the converter itself: each pair decoded on its own, and taken
// only when it gives exactly one unit other than U+FFFD. The same decoder
// reads pair after pair; after a pair that gives anything else it may hold
// bytes back, so a fresh one takes over. The euro sign is whatever
// decodeGb18030 makes of a single 0x80.
std::unique_ptr<Gb18030Pairs> makeGb18030Pairs()
{
    auto table = std::make_unique<Gb18030Pairs>();
    table->units.fill(QChar::ReplacementCharacter);
    QStringDecoder decoder = gb18030Decoder();
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = Gb18030Pairs::kFirstTrail; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            QChar units[8];
            const qsizetype count = decoder.appendToBuffer(units, QByteArrayView(pair, 2)) - units;
            if (count == 1 && units[0] != QChar::ReplacementCharacter)
                table->units[(lead - 0x81) * Gb18030Pairs::kTrails + trail - Gb18030Pairs::kFirstTrail] = units[0].unicode();
            else
                decoder = gb18030Decoder();
        }
    }

    char ascii[0x80];
    for (int i = 0; i < 0x80; ++i)
        ascii[i] = char(i);
    QChar units[2 * 0x80];
    QStringDecoder asciiDecoder = gb18030Decoder();
    bool asciiIsItself = asciiDecoder.appendToBuffer(units, QByteArrayView(ascii, 0x80)) - units == 0x80;
    for (int i = 0; asciiIsItself && i < 0x80; ++i)
        asciiIsItself = units[i].unicode() == i;

    const char euro = char(kEuroByte);
    QStringDecoder euroDecoder = gb18030Decoder();
    const bool euroIsOne = decodeGb18030(euroDecoder, units, QByteArrayView(&euro, 1)) - units == 1;
    table->euro = units[0].unicode();
    table->usable = asciiIsItself && euroIsOne;
    return table;
}

const Gb18030Pairs &gb18030Pairs()
{
    static const std::unique_ptr<Gb18030Pairs> table = makeGb18030Pairs();
    return *table;
}

// Copies the ASCII run at p as units to o and returns its end. Writes up to 16
// units past the run (never past o + (end - p)).
const uchar *copyAsciiRun(const uchar *p, const uchar *const end, char16_t *&o)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(chunk, zero));
        const int high = _mm_movemask_epi8(chunk);
        if (high != 0) {
            const int run = __builtin_ctz(unsigned(high));
            o += run;
            return p + run;
        }
        p += 16;
        o += 16;
    }
#endif
    while (p < end && *p < 0x80)
        *o++ = *p++;
    return p;
}

// Decodes as decodeGb18030 does, unit for unit, but reads ASCII, the euro
// sign and the pairs in the table itself. Whatever else it meets (0xFF, a
// four-byte sequence, a pair the table lacks, a lead byte at the end) goes to
// decodeGb18030 together with the bytes up to and including the next byte
// below 0x30: the converter starts afresh after a whole sequence and after
// such a byte alike, so the stretches join to the converter's reading of the
// whole. Writes at most bytes.size() units to `out`.
QChar *decodeGb18030ByTable(QChar *const out, QByteArrayView bytes)
{
    const Gb18030Pairs &table = gb18030Pairs();
    std::optional<QStringDecoder> decoder;
    if (!table.usable) {
        decoder.emplace(gb18030Decoder());
        return decodeGb18030(*decoder, out, bytes);
    }
    const uchar *p = bytesOf(bytes);
    const uchar *const end = p + bytes.size();
    // Never ahead of the bytes: each unit here comes from at least one byte.
    char16_t *o = reinterpret_cast<char16_t *>(out);
    while (p < end) {
        p = copyAsciiRun(p, end, o);
        while (p < end && *p >= 0x80) {
            const uchar lead = *p;
            if (lead == kEuroByte) {
                *o++ = table.euro;
                ++p;
                continue;
            }
            if (lead != 0xFF && end - p >= 2) {
                const unsigned trail = unsigned(p[1]) - Gb18030Pairs::kFirstTrail;
                if (trail < unsigned(Gb18030Pairs::kTrails)) {
                    const char16_t unit = table.units[(lead - 0x81) * Gb18030Pairs::kTrails + trail];
                    if (unit != QChar::ReplacementCharacter) {
                        *o++ = unit;
                        p += 2;
                        continue;
                    }
                }
            }
            const uchar *stretchEnd = p + 1;
            while (stretchEnd < end && stretchEnd[-1] >= 0x30)
                ++stretchEnd;
            if (!decoder)
                decoder.emplace(gb18030Decoder());
            QChar *const written = decodeGb18030(*decoder, reinterpret_cast<QChar *>(o),
                                                 QByteArrayView(p, stretchEnd - p));
            o = reinterpret_cast<char16_t *>(written);
            p = stretchEnd;
        }
    }
    return reinterpret_cast<QChar *>(o);
}

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16 decoding

// A cut in (0, limit] after which UTF-8 decoding starts afresh: after an ASCII
// byte, else before a byte that continues nothing.
qsizetype utf8CallCut(QByteArrayView bytes, qsizetype limit)
{
    const uchar *p = bytesOf(bytes);
    for (qsizetype i = limit; i > limit / 2; --i) {
        if (p[i - 1] < 0x80)
            return i;
    }
    for (qsizetype i = limit; i > 0; --i) {
        if ((p[i] & 0xC0) != 0x80)
            return i;
    }
    return limit;
}

// Writes at most bytes.size() units; a byte-order mark inside the text is kept
// as the character it is.
QChar *decodeUtf8(QChar *out, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return appendChecked(decoder, out, bytes, utf8CallCut);
}

// Units are copied as they are (a lone surrogate stays one, so that any even
// cut joins back exactly); an odd last byte is one unreadable character.
QChar *decodeUtf16(QChar *out, QByteArrayView bytes, bool bigEndian)
{
    const uchar *p = bytesOf(bytes);
    const qsizetype units = bytes.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = p[2 * i];
        const uchar b = p[2 * i + 1];
        *out++ = QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    if (bytes.size() % 2)
        *out++ = QChar::ReplacementCharacter;
    return out;
}

// Decodes into `out`, which has room for bytes.size() + 1 units.
QChar *decodeInto(QChar *out, QByteArrayView bytes, ContactEncoding encoding)
{
    switch (encoding) {
    case ContactEncoding::Utf8:
        return decodeUtf8(out, bytes);
    case ContactEncoding::Utf16Le:
        return decodeUtf16(out, bytes, false);
    case ContactEncoding::Utf16Be:
        return decodeUtf16(out, bytes, true);
    case ContactEncoding::Gb18030:
        break;
    }
    return decodeGb18030ByTable(out, bytes);
}


} // namespace

qsizetype TextCodecDetail::gbCallCut(QByteArrayView bytes, qsizetype limit)
{
    return gbCallCutIn(bytes, limit);
}

QString TextCodecDetail::decodeGb18030ByConverter(QByteArrayView piece)
{
    QString text(piece.size() + 1, Qt::Uninitialized);
    QChar *const start = text.data();
    QStringDecoder decoder = gb18030Decoder();
    text.truncate(decodeGb18030(decoder, start, piece) - start);
    return text;
}

qsizetype contactPieceCut(QByteArrayView text, qsizetype from, ContactEncoding encoding)
{
    const qsizetype size = text.size();
    if (from <= 0)
        return 0;
    if (from >= size)
        return size;
    if (encoding == ContactEncoding::Utf16Le || encoding == ContactEncoding::Utf16Be)
        return std::min(size, from + from % 2);
    const uchar *p = bytesOf(text);
    for (qsizetype i = from; i < size; ++i) {
        if (p[i - 1] < 0x30)
            return i;
    }
    return size;
}

QString decodeContactPiece(QByteArrayView piece, ContactEncoding encoding)
{
    QString text(piece.size() + 1, Qt::Uninitialized);
    QChar *const start = text.data();
    text.truncate(decodeInto(start, piece, encoding) - start);
    return text;
}
QString decodeContactFile(QByteArrayView bytes)
{
    const DetectedEncoding detected = detectContactEncoding(bytes);
    const QByteArrayView body = bytes.sliced(detected.bomSize);
    if (body.size() <= kParallelPieceBytes)
        return decodeContactPiece(body, detected.encoding);

    std::vector<qsizetype> cuts{0};
    while (cuts.back() < body.size())
        cuts.push_back(contactPieceCut(body, cuts.back() + kParallelPieceBytes, detected.encoding));
    const qsizetype pieces = qsizetype(cuts.size()) - 1;

    // No encoding gives more units than bytes (plus one for a cut-short end),
    // so each piece decodes into the stretch of the text that matches its
    // bytes; the stretches are then closed up.
    QString text(body.size() + 1, Qt::Uninitialized);
    QChar *const data = text.data();
    std::vector<qsizetype> lengths(size_t(pieces), 0);
    forEachInParallel(pieces, [&](qsizetype i) {
        QChar *const start = data + cuts[i];
        lengths[i] = decodeInto(start, body.sliced(cuts[i], cuts[i + 1] - cuts[i]), detected.encoding) - start;
    });
    QChar *out = data;
    for (qsizetype i = 0; i < pieces; ++i) {
        if (out != data + cuts[i])
            std::memmove(static_cast<void *>(out), data + cuts[i], size_t(lengths[i]) * sizeof(QChar));
        out += lengths[i];
    }
    text.truncate(out - data);
    text.squeeze();
    return text;
}
