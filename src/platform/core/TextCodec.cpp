#include "platform/core/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {

constexpr char16_t kEuro = 0x20AC;
constexpr uchar kEuroByte = 0x80;
constexpr char kGb18030[] = "GB18030";

bool startsWithUtf8Bom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

// True when the bytes are valid UTF-8 throughout (no overlong forms, no
// surrogates, nothing past U+10FFFF) and hold at least one multi-byte sequence.
// A GBK file fails at its first Chinese character, so the usual cost is small.
bool isMultiByteUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    bool multiByte = false;
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const uchar lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        qsizetype length;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (end - p < length)
            return false;
        for (qsizetype i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F)
            || (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F)) {
            return false;
        }
        p += length;
        multiByte = true;
    }
    return multiByte;
}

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

// GB18030 has no single byte 0x80, so the decoder alone turns 936's euro sign
// into U+FFFD. Where 0x80 stands as a character of its own (not as the second
// byte of a pair) the bytes are decoded in pieces that end with it, and its
// U+FFFD becomes the euro sign. Only the bytes near each 0x80 are walked one by
// one; a file without 0x80 goes to the decoder in one piece.
QString decodeGb18030(QByteArrayView bytes)
{
    QStringDecoder decoder(kGb18030);
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    QString text(decoder.requiredSpace(size), Qt::Uninitialized);
    QChar *out = text.data();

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
            out = decoder.appendToBuffer(out, bytes.sliced(pieceStart, at + 1 - pieceStart));
            if (out != text.constData() && out[-1] == QChar::ReplacementCharacter)
                out[-1] = QChar(kEuro);
            pieceStart = sequenceStart = at + 1;
        }
        searchFrom = at + 1;
    }

    // The decoder would keep a sequence cut short by the end of the file to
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
    out = decoder.appendToBuffer(out, bytes.sliced(pieceStart, end - pieceStart));
    if (end < size)
        *out++ = QChar::ReplacementCharacter;
    text.truncate(out - text.constData());
    return text;
}

QString withLoneSurrogatesReplaced(QStringView text)
{
    QString repaired;
    repaired.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            repaired.append(c);
            repaired.append(text[++i]);
        } else if (c.isSurrogate()) {
            repaired.append(QChar::ReplacementCharacter);
        } else {
            repaired.append(c);
        }
    }
    return repaired;
}

} // namespace

DetectedEncoding detectContactEncoding(QByteArrayView bytes)
{
    if (startsWithUtf8Bom(bytes))
        return {ContactEncoding::Utf8, 3};
    if (isMultiByteUtf8(bytes))
        return {ContactEncoding::Utf8, 0};
    return {ContactEncoding::Gb18030, 0};
}

QString decodeContactPiece(QByteArrayView piece, ContactEncoding encoding)
{
    switch (encoding) {
    case ContactEncoding::Utf8:
        return QString::fromUtf8(piece);
    case ContactEncoding::Gb18030:
        break;
    }
    return decodeGb18030(piece);
}

QString decodeContactFile(const QByteArray &bytes)
{
    const DetectedEncoding detected = detectContactEncoding(bytes);
    return decodeContactPiece(QByteArrayView(bytes).sliced(detected.bomSize), detected.encoding);
}

QByteArray encodeContactFile(QStringView text)
{
    QString repaired;
    if (!text.isValidUtf16()) {
        repaired = withLoneSurrogatesReplaced(text);
        text = repaired;
    }

    QStringEncoder encoder(kGb18030);
    QByteArray bytes(encoder.requiredSpace(text.size()), Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype from = 0;
    for (qsizetype euro; (euro = text.indexOf(QChar(kEuro), from)) >= 0; from = euro + 1) {
        out = encoder.appendToBuffer(out, text.sliced(from, euro - from));
        *out++ = char(kEuroByte);
    }
    out = encoder.appendToBuffer(out, text.sliced(from));
    bytes.truncate(out - bytes.constData());
    return bytes;
}
