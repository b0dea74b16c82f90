#include "FuzzSupport.h"
#include "../tests/files/ImportReads.h"

#include "files/format/HeaderCsvFormat.h"

#include <QDebug>

// Rows of the 21 contact fields exported as a CSV file with a header row and
// imported again with the columns' guessed targets come back as they were;
// only a row without any text is not exported.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<PackedRow> rows = fuzzRows(fuzzText(data, size), 21);
    std::vector<PackedRow> expected;
    for (const PackedRow &row : rows) {
        if (row.textSize() > 0)
            expected.push_back(row);
    }
    const auto table = tryParseHeaderCsv(writeHeaderCsv(rows));
    FUZZ_CHECK(table.error.isEmpty());
    const std::vector<PackedRow> back = mapHeaderRecords(table, guessHeaderMapping(table.titles));
    FUZZ_CHECK(back.size() == expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        for (int f = 0; f < 21; ++f) {
            if (back[r].cell(f) != expected[r].cell(f))
                qWarning() << "row" << r << "field" << f << back[r].cell(f) << "not" << expected[r].cell(f);
            FUZZ_CHECK(back[r].cell(f) == expected[r].cell(f));
        }
    }
    return 0;
}
