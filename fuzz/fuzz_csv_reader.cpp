#include "files/format/ContactTextWriters.h"
#include "FuzzSupport.h"

#include "files/format/CsvFormat.h"
#include "platform/core/TextCodec.h"

// Any file, read as CSV of 1 to 22 fields: no crash, every row of the field
// count, and the rows written again read back as themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int fields = 1 + data[0] % 22;
    const QString text = decodeContactFile(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const ParsedRows parsed = readCsv(text, fields);
    for (const PackedRow &row : parsed.rows)
        FUZZ_CHECK(row.cellCount() == fields);
    const ParsedRows again = readCsv(writeCsv(parsed.rows, fields), fields);
    FUZZ_CHECK(again.complete);
    FUZZ_CHECK(again.rows == parsed.rows);
    return 0;
}
