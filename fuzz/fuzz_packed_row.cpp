#include "FuzzSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Text sizes around the layouts' limits: one-byte offsets up to 255 units,
// one unit each up to 65 535, two beyond (-1: the cells as they are, which
// most inputs keep, the large rows being slow to check).
constexpr qsizetype kTextSizes[] = {-1, -1, -1, -1, -1, -1, -1, -1, 254, 255, 256, 510, 65534, 65535, 65536, -1};
// Cell counts around the limit of one-unit offsets (16 383 cells).
constexpr qsizetype kCellCounts[] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 254, 255, 256, 16383, 16384, 16385};

QStringList paddedCells(QStringList cells, uint8_t sizeChoice, uint8_t countChoice, uint8_t which)
{
    const qsizetype count = kCellCounts[countChoice % std::size(kCellCounts)];
    while (count > 0 && cells.size() < count)
        cells << QString();
    const qsizetype target = kTextSizes[sizeChoice % std::size(kTextSizes)];
    qsizetype text = 0;
    for (const QString &cell : cells)
        text += cell.size();
    if (target > text) {
        QString &cell = cells[which % cells.size()];
        cell += QString(target - text, u'x');
    }
    return cells;
}

void checkRow(const PackedRow &row, const QStringList &cells)
{
    FUZZ_CHECK(row.cellCount() == cells.size());
    qsizetype text = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        FUZZ_CHECK(row.cell(int(i)) == cells[i]);
        text += cells[i].size();
    }
    FUZZ_CHECK(row.textSize() == text);
    FUZZ_CHECK(row.storageSize() >= text);
    FUZZ_CHECK(row.cell(int(cells.size())).isEmpty());
    FUZZ_CHECK(row.cell(-1).isEmpty());
    std::vector<QStringView> views(size_t(cells.size() + 2));
    row.cells(views.data(), int(views.size()));
    for (qsizetype i = 0; i < cells.size(); ++i)
        FUZZ_CHECK(views[size_t(i)] == cells[i]);
    FUZZ_CHECK(views[size_t(cells.size())].isEmpty() && views[size_t(cells.size() + 1)].isEmpty());
}

} // namespace

// Cells cut out of the input at U+0001, one of them padded so that the row's
// text lands on or beside a layout limit, built cell by cell (whole, or piece
// by piece with a dropped cell between) into rows that share a block, then
// read back, changed with withCell and cut with leftCells: every view gives
// the cells that went in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t how = data[3];
    const QString text = fuzzText(data + 4, size - 4);
    QStringList cells = text.isEmpty() ? QStringList() : text.split(QChar(1));
    if (cells.isEmpty())
        cells << QString();
    cells = paddedCells(cells, data[0], data[1], data[2]);

    PackedRowBuilder builder;
    std::vector<PackedRow> rows;
    std::vector<QStringList> expected;
    for (int copy = 0; copy < 3; ++copy) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString &cell = cells[i];
            if ((how >> (copy + i % 5)) & 1) {
                builder.append(cell);
                continue;
            }
            if (how & 0x80) {
                builder.beginCell();
                builder.appendToCell(QStringLiteral("dropped"));
                builder.dropOpenCell();
            }
            builder.beginCell();
            const qsizetype half = cell.size() / 2;
            builder.appendToCell(QStringView(cell).left(half));
            if (half < cell.size())
                builder.appendToCell(cell[half]);
            builder.appendToCell(QStringView(cell).mid(half + 1));
            builder.endCell();
        }
        FUZZ_CHECK(builder.cellCount() == cells.size());
        rows.push_back(builder.take());
        expected.push_back(cells);
        // An empty row between, in the same block.
        rows.push_back(builder.take());
        expected.push_back({});
    }
    for (size_t r = 0; r < rows.size(); ++r)
        checkRow(rows[r], expected[r]);

    const PackedRow row = rows.front();
    const int index = int(data[2] % (cells.size() + 3));
    const QString replacement = cells[(data[2] / 3) % cells.size()] + QStringLiteral("y");
    QStringList changed = cells;
    while (changed.size() <= index)
        changed << QString();
    changed[index] = replacement;
    checkRow(row.withCell(index, replacement), changed);
    QStringList emptied = cells;
    if (index < emptied.size()) {
        emptied[index].clear();
        checkRow(row.withCell(index, {}), emptied);
    } else {
        checkRow(row.withCell(index, {}), cells);
    }
    const int keep = int(data[1] % (cells.size() + 2));
    checkRow(row.leftCells(keep), keep >= cells.size() ? cells : cells.mid(0, keep));
    checkRow(PackedRow().withCell(index, replacement), changed.mid(0, 0) << QStringList(index, QString()) << replacement);
    FUZZ_CHECK(rows[0] == rows[2] && rows[1] == PackedRow());
    rows.clear();
    checkRow(row, cells);
    return 0;
}
