#include "editing/model/ClipboardText.h"
#include "platform/core/PackedRow.h"

#include <QTest>

#include <random>

using Rows = std::vector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

std::vector<PackedRow> packed(const Rows &rows)
{
    std::vector<PackedRow> out;
    PackedRowBuilder builder;
    for (const QStringList &row : rows) {
        for (const QString &cell : row)
            builder.append(cell);
        out.push_back(builder.take());
    }
    return out;
}

// The text the cell-by-cell encode makes of the same block.
QString cellByCell(const std::vector<PackedRow> &rows, int firstCell, int cols)
{
    return ClipboardText::encode(int(rows.size()), cols,
                                 [&](int r, int c) { return rows[size_t(r)].cell(firstCell + c); });
}

// Cells that need every form: plain, empty, Chinese, with Tab, CR, LF and
// quotes, long enough for wide offsets.
QString someCell(std::mt19937 &random)
{
    static const QString kinds[] = {
        QStringLiteral("张三"), QString(), QStringLiteral("13800138000"), QStringLiteral("a\tb"),
        QStringLiteral("街道\r\n1号"), QStringLiteral("5\" 盘"), QStringLiteral("\"引\""), QStringLiteral("x\ry"),
        QStringLiteral("line\n"), QString(300, u'长'),
    };
    return kinds[random() % std::size(kinds)];
}

Rows generated(int count, int cols)
{
    std::mt19937 random(count * 31 + cols);
    Rows rows;
    rows.resize(size_t(count));
    for (QStringList &row : rows) {
        // rows with fewer stored cells than the block read as empty past them
        const int stored = int(random() % unsigned(cols + 1));
        for (int c = 0; c < stored; ++c)
            row << someCell(random);
    }
    return rows;
}

} // namespace

// The clipboard text of packed rows, made in pieces, against the
// cell-by-cell text of the same block.
class tst_ClipboardRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsCellByCell_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("cols");
        const Rows small = {{QStringLiteral("a"), QStringLiteral("b\tc"), QString()},
                            {QStringLiteral("\"q\""), QStringLiteral("x\r\ny")},
                            {}};
        QTest::newRow("one cell") << Rows{{QStringLiteral("张三")}} << 0 << 1;
        QTest::newRow("an empty cell") << Rows{{QString()}} << 0 << 1;
        QTest::newRow("a column ending in an empty cell")
            << Rows{{QStringLiteral("x")}, {QStringLiteral("y")}, {}} << 0 << 1;
        QTest::newRow("a block with quoted cells") << small << 0 << 3;
        QTest::newRow("a block from the second cell") << small << 1 << 2;
        QTest::newRow("cells past every stored one") << small << 4 << 3;
        QTest::newRow("one column past the stored cells") << small << 5 << 1;
        QTest::newRow("many rows, in pieces") << generated(20'000, 21) << 0 << 21;
        QTest::newRow("many rows, a middle block") << generated(20'000, 21) << 3 << 7;
        QTest::newRow("many rows, one column") << generated(17'000, 2) << 1 << 1;
        QTest::newRow("rows of more cells than one read") << generated(9'000, 80) << 0 << 80;
    }

    void sameTextAsCellByCell()
    {
        QFETCH(Rows, rows);
        QFETCH(int, firstCell);
        QFETCH(int, cols);
        const std::vector<PackedRow> block = packed(rows);
        QCOMPARE(ClipboardText::encode(block, firstCell, cols), cellByCell(block, firstCell, cols));
    }

    void nothingMakesNoText()
    {
        QCOMPARE(ClipboardText::encode(std::span<const PackedRow>(), 0, 3), QString());
    }
};

QTEST_GUILESS_MAIN(tst_ClipboardRows)
#include "tst_clipboardrows.moc"
