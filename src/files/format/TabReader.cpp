#include "files/format/TabFormat.h"

#include "platform/core/UnitScan.h"

namespace {

void splitLine(QStringView line, int fieldsPerRecord, PackedRowBuilder &row)
{
    qsizetype from = 0;
    while (row.cellCount() < fieldsPerRecord) {
        const qsizetype tab = findUnit(line, from, u'\t');
        if (tab == line.size()) {
            row.append(line.sliced(from));
            break;
        }
        row.append(line.sliced(from, tab - from));
        from = tab + 1;
    }
    while (row.cellCount() < fieldsPerRecord)
        row.append({});
}

} // namespace

void readTabPiece(QStringView text, int fieldsPerRecord, char16_t lineEnd, ParsedRows &out)
{
    if (fieldsPerRecord < 1)
        return;
    PackedRowBuilder row;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = findUnit(text, pos, lineEnd);
        splitLine(text.sliced(pos, end - pos), fieldsPerRecord, row);
        out.rows.push_back(row.take());
        pos = end + 1;
        if (lineEnd == u'\r' && pos < text.size() && text[pos] == u'\n')
            ++pos;
    }
}

ParsedRows readTab(QStringView text, int fieldsPerRecord)
{
    ParsedRows result;
    // Our own files end their records at CR and may keep LF inside cells; a
    // file without a single CR comes from elsewhere and ends its lines at LF.
    readTabPiece(text, fieldsPerRecord, text.contains(u'\r') ? u'\r' : u'\n', result);
    return result;
}
