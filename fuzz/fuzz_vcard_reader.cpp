#include "FuzzSupport.h"
#include "../tests/files/ImportReads.h"

#include "files/format/VCardFormat.h"

// Any file offered for import as vCards: no crash, and either an error and no
// rows, or rows of the 21 contact fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read = tryReadVCards(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read.error.isEmpty())
        FUZZ_CHECK(read.rows.empty());
    for (const PackedRow &row : read.rows)
        FUZZ_CHECK(row.cellCount() <= 21);
    return 0;
}
