#include "FuzzSupport.h"
#include "../tests/files/ImportReads.h"

#include "files/format/VCardFormat.h"

#include <QDebug>

// Rows of the 21 contact fields exported as vCards and imported again come
// back as they were, except what a vCard cannot hold: a row without any text
// is not exported, and a cell's line breaks (CR LF, CR, LF) all come back as
// LF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<PackedRow> rows = fuzzRows(fuzzText(data, size), 21);
    std::vector<PackedRow> expected;
    for (const PackedRow &row : rows) {
        if (row.textSize() == 0)
            continue;
        PackedRowBuilder kept;
        for (int f = 0; f < 21; ++f)
            kept.append(row.cell(f).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        expected.push_back(kept.take());
    }
    const auto read = tryReadVCards(writeVCards(rows));
    FUZZ_CHECK(read.error.isEmpty());
    FUZZ_CHECK(read.rows.size() == expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        for (int f = 0; f < 21; ++f) {
            if (read.rows[r].cell(f) != expected[r].cell(f))
                qWarning() << "row" << r << "field" << f << read.rows[r].cell(f) << "not" << expected[r].cell(f);
            FUZZ_CHECK(read.rows[r].cell(f) == expected[r].cell(f));
        }
    }
    return 0;
}
