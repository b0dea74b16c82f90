#include "platform/core/TextCodec.h"

#include "platform/core/TextCodecDetail.h"
#include "platform/core/Parallel.h"

#include <QStringEncoder>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

// Text of a contact file into GB18030 bytes, in pieces on several threads.
// For a save's one pass (appendContactBytes) most characters come from a
// table that is made once, on the first call, from the converter's own bytes
// for every BMP character; surrogate pairs and lone surrogates go through the
// converter as encodeContactPiece sends them.

using namespace TextCodecDetail;

namespace {

// ---------------------------------------------------------------------------
// Encoding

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

// Feeds the encoder text that holds no lone surrogate, in calls of bounded
// size, each checked: every UTF-16 unit gives at least one byte.
char *appendEncoded(QStringEncoder &encoder, char *out, QStringView text)
{
    while (!text.isEmpty()) {
        const qsizetype take = text.size() > kMaxCallUnits ? contactTextCut(text, kMaxCallUnits) : text.size();
        char *const before = out;
        out = encoder.appendToBuffer(out, text.first(take));
        if (out - before < take || encoder.hasError())
            conversionFailed();
        text = text.sliced(take);
    }
    return out;
}

// The bytes of every BMP unit but the surrogates, as encodeContactPiece
// writes them: up to four bytes in memory order, and how many (0 for a
// surrogate, which takes the converter's own path).
struct BmpBytes
{
    std::array<quint32, 0x10000> bytes;
    std::array<quint8, 0x10000> length;
};

// Made from the converter itself: every BMP character in one call, and the
// bytes split by GB18030's own lengths (a byte below 0x80 stands alone; a
// lead byte followed by a digit starts four bytes, else two). Bytes that do
// not split into exactly one sequence per character fail the conversion.
std::unique_ptr<BmpBytes> makeBmpBytes()
{
    auto table = std::make_unique<BmpBytes>();
    table->bytes.fill(0);
    table->length.fill(0);
    QString all;
    all.reserve(0x10000);
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (!QChar::isSurrogate(u))
            all.append(QChar(char16_t(u)));
    }
    QStringEncoder encoder(kGb18030);
    if (!encoder.isValid())
        conversionFailed();
    QByteArray bytes(4 * all.size(), Qt::Uninitialized);
    const char *const end = appendEncoded(encoder, bytes.data(), all);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const stop = reinterpret_cast<const uchar *>(end);
    for (const QChar c : std::as_const(all)) {
        if (p == stop)
            conversionFailed();
        qsizetype length = 1;
        if (*p >= 0x80) {
            if (stop - p < 2)
                conversionFailed();
            length = p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
        }
        if (stop - p < length)
            conversionFailed();
        quint32 word = 0;
        std::memcpy(&word, p, size_t(length));
        table->bytes[c.unicode()] = word;
        table->length[c.unicode()] = quint8(length);
        p += length;
    }
    if (p != stop)
        conversionFailed();
    const quint32 euro = kEuroByte;
    table->bytes[kEuro] = euro;
    table->length[kEuro] = 1;
    return table;
}

const BmpBytes &bmpBytes()
{
    static const std::unique_ptr<BmpBytes> table = makeBmpBytes();
    return *table;
}

} // namespace
qsizetype contactTextCut(QStringView text, qsizetype from)
{
    if (from <= 0)
        return 0;
    if (from >= text.size())
        return text.size();
    return text[from - 1].isHighSurrogate() && text[from].isLowSurrogate() ? from + 1 : from;
}

QByteArray encodeContactPiece(QStringView text)
{
    QString repaired;
    if (!text.isValidUtf16()) {
        repaired = withLoneSurrogatesReplaced(text);
        text = repaired;
    }

    QStringEncoder encoder(kGb18030);
    if (!encoder.isValid())
        conversionFailed();
    // At most four bytes per unit: a pair takes four, any other unit at most four.
    QByteArray bytes(4 * text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype from = 0;
    for (qsizetype euro; (euro = text.indexOf(QChar(kEuro), from)) >= 0; from = euro + 1) {
        out = appendEncoded(encoder, out, text.sliced(from, euro - from));
        *out++ = char(kEuroByte);
    }
    out = appendEncoded(encoder, out, text.sliced(from));
    bytes.truncate(out - bytes.constData());
    bytes.squeeze();
    return bytes;
}

char *appendContactBytes(char *out, QStringView text, bool doubleQuotes)
{
    const BmpBytes &table = bmpBytes();
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p;
        if (c < 0x80) {
            *out++ = char(c);
            if (c == u'"' && doubleQuotes)
                *out++ = '"';
            ++p;
            continue;
        }
        const quint8 length = table.length[c];
        if (length != 0) {
            std::memcpy(out, &table.bytes[c], sizeof(quint32));
            out += length;
            ++p;
            continue;
        }
        // A run of surrogates: paired or not, they go as encodeContactPiece
        // sends them.
        const char16_t *runEnd = p + 1;
        while (runEnd < end && QChar::isSurrogate(*runEnd))
            ++runEnd;
        const QByteArray run = encodeContactPiece(QStringView(p, runEnd));
        std::memcpy(out, run.constData(), size_t(run.size()));
        out += run.size();
        p = runEnd;
    }
    return out;
}

QByteArray encodeContactFile(QStringView text)
{
    if (text.size() <= kParallelPieceUnits)
        return encodeContactPiece(text);

    std::vector<qsizetype> cuts{0};
    while (cuts.back() < text.size())
        cuts.push_back(contactTextCut(text, cuts.back() + kParallelPieceUnits));
    const qsizetype pieces = qsizetype(cuts.size()) - 1;
    std::vector<QByteArray> encoded;
    encoded.resize(size_t(pieces));
    forEachInParallel(pieces, [&](qsizetype i) {
        encoded[i] = encodeContactPiece(text.sliced(cuts[i], cuts[i + 1] - cuts[i]));
    });
    qsizetype total = 0;
    for (const QByteArray &piece : encoded)
        total += piece.size();
    QByteArray bytes;
    bytes.reserve(total);
    for (QByteArray &piece : encoded) {
        bytes.append(piece);
        piece = QByteArray();
    }
    return bytes;
}