#include "FuzzSupport.h"

#include "platform/core/TextCodec.h"
#include "platform/core/TextCodecDetail.h"

// Any bytes: detection and decoding never fail or read out of bounds; pieces
// cut where contactPieceCut allows decode to the text of the whole; GB18030
// read through the table is the converter's own reading; and the text a file
// decodes to, written by us and read back as GB18030, is itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DetectedEncoding detected = detectContactEncoding(bytes);
    FUZZ_CHECK(detected.bomSize >= 0 && detected.bomSize <= bytes.size());
    const QString text = decodeContactFile(bytes);
    const QByteArrayView body = bytes.sliced(detected.bomSize);
    FUZZ_CHECK(text == decodeContactPiece(body, detected.encoding));

    FUZZ_CHECK(decodeContactPiece(bytes, ContactEncoding::Gb18030) == TextCodecDetail::decodeGb18030ByConverter(bytes));

    const ContactEncoding all[] = {ContactEncoding::Gb18030, ContactEncoding::Utf8,
                                   ContactEncoding::Utf16Le, ContactEncoding::Utf16Be};
    const qsizetype step = size ? 1 + data[0] % 13 : 1;
    for (ContactEncoding encoding : all) {
        const QString whole = decodeContactPiece(bytes, encoding);
        QString joined;
        for (qsizetype from = 0; from < bytes.size();) {
            const qsizetype cut = contactPieceCut(bytes, from + step, encoding);
            FUZZ_CHECK(cut > from && cut <= bytes.size());
            joined += decodeContactPiece(bytes.sliced(from, cut - from), encoding);
            from = cut;
        }
        FUZZ_CHECK(joined == whole);

        // Lone surrogates (from UTF-16) are written as U+FFFD.
        QString expected = whole;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].isHighSurrogate() && i + 1 < expected.size() && expected[i + 1].isLowSurrogate())
                ++i;
            else if (expected[i].isSurrogate())
                expected[i] = QChar::ReplacementCharacter;
        }
        const QByteArray written = encodeContactFile(whole);
        FUZZ_CHECK(decodeContactPiece(written, ContactEncoding::Gb18030) == expected);
    }
    return 0;
}
