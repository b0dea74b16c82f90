#include "FuzzSupport.h"

#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

// Any file, read as TAB of 1 to 22 fields: no crash, complete, every row of
// the field count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int fields = 1 + data[0] % 22;
    const QString text = decodeContactFile(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const ParsedRows parsed = readTab(text, fields);
    FUZZ_CHECK(parsed.complete);
    for (const PackedRow &row : parsed.rows)
        FUZZ_CHECK(row.cellCount() == fields);
    return 0;
}
