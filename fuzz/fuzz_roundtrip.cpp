#include "files/format/ContactTextWriters.h"
#include "FuzzSupport.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

namespace {

// What a TAB file can hold: no Tab or CR in a cell, and no record after the
// first that starts with LF (it would join the CR before it).
bool tabCanHold(const std::vector<PackedRow> &rows, int fields)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < fields; ++f) {
            const QStringView cell = rows[r].cell(f);
            if (cell.contains(u'\t') || cell.contains(u'\r'))
                return false;
        }
        if (r > 0 && rows[r].cell(0).startsWith(u'\n'))
            return false;
    }
    return true;
}

void checkReadBack(const QByteArray &bytes, const std::vector<PackedRow> &rows, bool tab, int fields)
{
    // The codec and the format: decoded as what we wrote.
    const QString text = decodeContactPiece(bytes, ContactEncoding::Gb18030);
    const ParsedRows parsed = tab ? readTab(text, fields) : readCsv(text, fields);
    FUZZ_CHECK(parsed.complete);
    FUZZ_CHECK(parsed.rows == rows);
    // A Chinese list of ours is never taken for anything but GB18030.
    if (isAsciiOrGb2312(tab ? writeTab(rows, fields) : writeCsv(rows, fields)))
        FUZZ_CHECK(detectContactEncoding(bytes).encoding == ContactEncoding::Gb18030);
}

} // namespace

// Rows -> write -> encode -> decode -> read gives the rows back: for CSV
// always, for TAB whenever its cells can be held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int fields = 1 + data[0] % 21;
    const std::vector<PackedRow> rows = fuzzRows(fuzzText(data + 1, size - 1), fields);

    checkReadBack(encodeContactFile(writeCsv(rows, fields)), rows, false, fields);
    if (tabCanHold(rows, fields))
        checkReadBack(encodeContactFile(writeTab(rows, fields)), rows, true, fields);
    return 0;
}
