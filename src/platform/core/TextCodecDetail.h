#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstring>

// What the text codec's files (TextDecoding.cpp, EncodingGuess.cpp,
// TextEncoding.cpp) share. Nothing outside platform/core uses it but the
// tests and fuzz targets of the decoder.
namespace TextCodecDetail {

constexpr char16_t kEuro = 0x20AC;
constexpr uchar kEuroByte = 0x80;
constexpr char kGb18030[] = "GB18030";

// The most one converter call is given, far below where the converters fail.
constexpr qsizetype kMaxCallBytes = qsizetype(16) << 20;
constexpr qsizetype kMaxCallUnits = qsizetype(4) << 20;
// Texts at least this large are converted on several threads.
constexpr qsizetype kParallelPieceBytes = qsizetype(4) << 20;
constexpr qsizetype kParallelPieceUnits = qsizetype(2) << 20;

// Raises ProgramError(FileError): a converter failed.
[[noreturn]] void conversionFailed();

inline const uchar *bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const uchar *>(bytes.data());
}

// The length of the ASCII run at p (at most end - p).
inline qsizetype asciiRun(const uchar *p, const uchar *end)
{
    const uchar *q = p;
    while (end - q >= 8) {
        quint64 word;
        std::memcpy(&word, q, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80)
        ++q;
    return q - p;
}

// A cut in (0, limit] of GB18030 bytes that start a sequence, after which the
// decoder starts afresh.
qsizetype gbCallCut(QByteArrayView bytes, qsizetype limit);

// The GB18030 text of `piece` as the converter alone reads it (with the
// euro sign as decodeContactPiece reads it), without the table: what
// decodeContactPiece must give for GB18030, unit for unit. The reference of
// the decoder's tests and fuzz target.
QString decodeGb18030ByConverter(QByteArrayView piece);

} // namespace TextCodecDetail
