#include "files/format/WideText.h"

#include "platform/core/ProgramError.h"

#include <array>
#include <vector>

namespace {

enum class Wide { Utf32Le, Utf32Be, Utf16Le, Utf16Be };

quint32 unitAt(const uchar *p, Wide wide)
{
    switch (wide) {
    case Wide::Utf32Le:
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    case Wide::Utf32Be:
        return quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
    case Wide::Utf16Le:
        return quint32(p[0]) | quint32(p[1]) << 8;
    case Wide::Utf16Be:
        return quint32(p[1]) | quint32(p[0]) << 8;
    }
    return 0;
}

// The reading of `bytes` in `wide`, or nothing when they are not valid in it
// (a code point past U+10FFFF, a surrogate out of its pair, a unit cut short)
// or hold a NUL character.
std::optional<QString> strictly(QByteArrayView bytes, Wide wide)
{
    const bool utf32 = wide == Wide::Utf32Le || wide == Wide::Utf32Be;
    const qsizetype unit = utf32 ? 4 : 2;
    if (bytes.size() % unit != 0)
        return std::nullopt;
    const uchar *const p = reinterpret_cast<const uchar *>(bytes.data());
    QString text;
    text.reserve(bytes.size() / unit);
    for (qsizetype at = 0; at < bytes.size(); at += unit) {
        const quint32 u = unitAt(p + at, wide);
        if (u == 0)
            return std::nullopt;
        if (utf32) {
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                return std::nullopt;
            const char32_t c = u;
            text.append(QString::fromUcs4(&c, 1));
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (at + 2 * unit > bytes.size())
                return std::nullopt;
            const quint32 low = unitAt(p + at + unit, wide);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            text.append(QChar(char16_t(u)));
            text.append(QChar(char16_t(low)));
            at += unit;
            continue;
        }
        text.append(QChar(char16_t(u)));
    }
    return text;
}

ProgramError unreadable()
{
    return ProgramError(ProgramError::FileError, QStringLiteral("无法识别文件的编码（文件中有空字节）"));
}

} // namespace

std::optional<QString> decodeWideText(QByteArrayView bytes)
{
    const bool utf32Le = bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4));
    if (utf32Le || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        if (std::optional<QString> text = strictly(bytes.sliced(4), utf32Le ? Wide::Utf32Le : Wide::Utf32Be))
            return text;
        throw unreadable();
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    // Where the NUL bytes lie tells the encoding: the high bytes of the ASCII
    // a CSV always holds (commas, line ends), every unit's top byte in UTF-32.
    // A few NULs among many bytes are characters of a UTF-8 or GB18030 text.
    std::array<qsizetype, 4> zeros{};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        zeros[size_t(i % 4)] += bytes[i] == '\0';
    if ((zeros[0] + zeros[1] + zeros[2] + zeros[3]) * 16 < bytes.size() || bytes.isEmpty())
        return std::nullopt;
    // A UTF-16 file of ASCII alone has as many NULs at its odd places as a
    // UTF-32 one; its reading as UTF-32 is then invalid, and UTF-16 is next.
    // No other reading is tried: one that is valid is junk all the same.
    const qsizetype units32 = bytes.size() / 4;
    std::vector<Wide> candidates;
    if (zeros[3] >= units32 && zeros[3] > zeros[0])
        candidates = {Wide::Utf32Le, Wide::Utf16Le};
    else if (zeros[0] >= units32 && zeros[0] > zeros[3])
        candidates = {Wide::Utf32Be, Wide::Utf16Be};
    else if (zeros[0] + zeros[2] > zeros[1] + zeros[3])
        candidates = {Wide::Utf16Be};
    else
        candidates = {Wide::Utf16Le};
    for (const Wide wide : candidates) {
        if (std::optional<QString> text = strictly(bytes, wide))
            return text;
    }
    throw unreadable();
}
