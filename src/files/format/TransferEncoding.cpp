#include "files/format/TransferEncoding.h"

#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"

#include <QStringDecoder>

namespace {

// The part of the bytes the guess looks at.
constexpr qsizetype kSampleBytes = qsizetype(1) << 18;

bool isHigh(char c)
{
    return quint8(c) >= 0x80;
}

struct PairCounts
{
    qsizetype pairs = 0;      // two-byte characters as GB18030 (or Big5) groups them
    qsizetype asciiTrail = 0; // of them, those whose second byte is 0x40 .. 0x7E
    qsizetype highBytes = 0;
    qsizetype isolated = 0;   // high bytes with ASCII on both sides
};

PairCounts countPairs(QByteArrayView bytes)
{
    PairCounts counts;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isHigh(bytes[i]))
            continue;
        ++counts.highBytes;
        const bool before = i == 0 || !isHigh(bytes[i - 1]);
        const bool after = i + 1 >= n || !isHigh(bytes[i + 1]);
        if (before && after)
            ++counts.isolated;
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const quint8 lead = quint8(bytes[i]);
        if (lead < 0x81 || lead == 0xFF)
            continue;
        const quint8 trail = quint8(bytes[i + 1]);
        if (trail >= 0x30 && trail <= 0x39) { // a GB18030 four-byte sequence
            i += 3;
            continue;
        }
        ++counts.pairs;
        if (trail >= 0x40 && trail <= 0x7E)
            ++counts.asciiTrail;
        ++i;
    }
    return counts;
}

QString decodedBy(QByteArrayView bytes, const char *name)
{
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw ProgramError(ProgramError::FileError, QStringLiteral("没有 %1 的解码器").arg(QLatin1String(name)));
    QString text;
    constexpr qsizetype kPiece = qsizetype(1) << 26; // well below the converters' limits
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(bytes.size(), at + kPiece);
        // Cut only after an ASCII byte, which ends every character of these encodings.
        while (end < bytes.size() && end > at && isHigh(bytes[end - 1]))
            --end;
        if (end == at)
            end = std::min(bytes.size(), at + kPiece);
        text += decoder.decode(bytes.sliced(at, end - at));
        at = end;
    }
    return text;
}

qsizetype invalidIn(const QString &text)
{
    return text.count(QChar::ReplacementCharacter);
}

bool looksUtf16(QByteArrayView sample, bool *littleEndian)
{
    qsizetype evenZeros = 0, oddZeros = 0;
    const qsizetype n = sample.size() & ~qsizetype(1);
    for (qsizetype i = 0; i < n; i += 2) {
        evenZeros += sample[i] == 0;
        oddZeros += sample[i + 1] == 0;
    }
    if (n < 4)
        return false;
    *littleEndian = oddZeros >= evenZeros;
    return std::max(evenZeros, oddZeros) * 4 >= n / 2 && std::min(evenZeros, oddZeros) * 4 < std::max(evenZeros, oddZeros);
}

} // namespace

QList<TransferEncoding> transferEncodings()
{
    return {TransferEncoding::Utf8, TransferEncoding::Gb18030, TransferEncoding::Big5, TransferEncoding::Utf16,
            TransferEncoding::Windows1252};
}

QString transferEncodingName(TransferEncoding encoding)
{
    switch (encoding) {
    case TransferEncoding::Utf8: return QStringLiteral("UTF-8");
    case TransferEncoding::Gb18030: return QStringLiteral("GB18030");
    case TransferEncoding::Big5: return QStringLiteral("Big5");
    case TransferEncoding::Utf16: return QStringLiteral("UTF-16");
    case TransferEncoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

TransferEncoding detectTransferEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TransferEncoding::Utf8;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return TransferEncoding::Utf16;
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), kSampleBytes));
    bool littleEndian = true;
    if (looksUtf16(sample, &littleEndian))
        return TransferEncoding::Utf16;
    if (detectContactEncoding(bytes).encoding == ContactEncoding::Utf8)
        return TransferEncoding::Utf8;
    const PairCounts counts = countPairs(sample);
    if (counts.highBytes == 0)
        return TransferEncoding::Utf8; // ASCII reads the same in every one
    const qsizetype gbInvalid = invalidIn(decodedBy(sample, "GB18030"));
    const bool chinesePairs = counts.asciiTrail * 100 < counts.pairs * 15;
    if (gbInvalid == 0 && chinesePairs)
        return TransferEncoding::Gb18030;
    const qsizetype big5Invalid = invalidIn(decodedBy(sample, "Big5"));
    // Accented letters stand alone between ASCII; Chinese characters come in
    // runs of pairs.
    const bool western = counts.isolated * 10 >= counts.highBytes * 6;
    if (western)
        return TransferEncoding::Windows1252;
    if (big5Invalid <= gbInvalid)
        return TransferEncoding::Big5;
    return TransferEncoding::Gb18030;
}

DecodedTransferText decodeTransferText(QByteArrayView bytes, TransferEncoding encoding)
{
    DecodedTransferText decoded;
    switch (encoding) {
    case TransferEncoding::Utf8:
        decoded.text = decodedBy(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes, "UTF-8");
        break;
    case TransferEncoding::Gb18030:
        decoded.text = decodeContactPiece(bytes, ContactEncoding::Gb18030);
        break;
    case TransferEncoding::Big5:
        decoded.text = decodedBy(bytes, "Big5");
        break;
    case TransferEncoding::Windows1252:
        decoded.text = decodedBy(bytes, "windows-1252");
        break;
    case TransferEncoding::Utf16: {
        bool littleEndian = true;
        QByteArrayView text = bytes;
        if (bytes.startsWith("\xFF\xFE")) {
            text = bytes.sliced(2);
        } else if (bytes.startsWith("\xFE\xFF")) {
            text = bytes.sliced(2);
            littleEndian = false;
        } else {
            looksUtf16(bytes.first(std::min(bytes.size(), kSampleBytes)), &littleEndian);
        }
        decoded.text = decodeContactPiece(text, littleEndian ? ContactEncoding::Utf16Le : ContactEncoding::Utf16Be);
        break;
    }
    }
    decoded.invalid = invalidIn(decoded.text);
    if (decoded.invalid > 0) {
        const qsizetype at = decoded.text.indexOf(QChar::ReplacementCharacter);
        decoded.firstInvalidLine = 1 + int(QStringView(decoded.text).first(at).count(u'\n'));
    }
    return decoded;
}

qsizetype transferMarkSize(QByteArrayView bytes, TransferEncoding encoding)
{
    return encoding == TransferEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QString decodeTransferPiece(QByteArrayView piece, TransferEncoding encoding)
{
    switch (encoding) {
    case TransferEncoding::Utf8: return decodedBy(piece, "UTF-8");
    case TransferEncoding::Gb18030: return decodeContactPiece(piece, ContactEncoding::Gb18030);
    case TransferEncoding::Big5: return decodedBy(piece, "Big5");
    case TransferEncoding::Windows1252: return decodedBy(piece, "windows-1252");
    case TransferEncoding::Utf16: break;
    }
    return decodeTransferText(piece, encoding).text;
}
