#include "FuzzSupport.h"
#include "../tests/files/ImportReads.h"

#include "files/format/HeaderCsvFormat.h"

// Any file offered for import as a CSV file with a header row: no crash in
// parsing, in guessing the columns' targets or in mapping the records; either
// an error, or contacts of the 21 fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto table = tryParseHeaderCsv(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!table.error.isEmpty())
        return 0;
    const std::vector<int> mapping = guessHeaderMapping(table.titles);
    FUZZ_CHECK(mapping.size() == size_t(table.titles.size()));
    for (const PackedRow &row : mapHeaderRecords(table, mapping))
        FUZZ_CHECK(row.cellCount() <= 21);
    return 0;
}
