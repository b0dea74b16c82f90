#include "FuzzSupport.h"

#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferEncoding.h"

// Any bytes offered as another program's CSV file: the encoding guessed and
// the file read in every encoding the import offers, without a crash, the
// bytes an encoding cannot read counted on a line that exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HeaderCsvSource source(bytes);
    for (TransferEncoding encoding : transferEncodings()) {
        const DecodedTransferText decoded = decodeTransferText(bytes, encoding);
        FUZZ_CHECK((decoded.invalid == 0) == (decoded.firstInvalidLine == 0));
        FUZZ_CHECK(decoded.firstInvalidLine <= decoded.text.count(u'\n') + 1);
        source.setEncoding(encoding);
        FUZZ_CHECK(source.invalidCharacters() == decoded.invalid);
    }
    return 0;
}
