#include "ContactGenerator.h"

#include "platform/core/PackedRow.h"
#include "platform/grid/model/RowStore.h"

#include <QTest>

#include <thread>

namespace {

PackedRow pack(const QStringList &cells)
{
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}

QStringList unpack(const PackedRow &row)
{
    QStringList cells;
    for (int i = 0; i < row.cellCount(); ++i)
        cells << row.cell(i).toString();
    return cells;
}

} // namespace

class tst_GridModelStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packedRoundTrip_data();
    void packedRoundTrip();
    void withCell_data();
    void withCell();
    void leftCells();
    void builderPieceByPiece();
    void rowsShareBlocks();
    void rowsOutliveTheThreadThatMadeThem();
    void removeBodyKeepingHeads_data();
    void removeBodyKeepingHeads();
    void memoryWithinBudget();
};

void tst_GridModelStore::packedRoundTrip_data()
{
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("contact") << QStringList{"张三", "", "经理", "010-12345678", "a\tb\r\n"};
    QTest::newRow("no cells") << QStringList{};
    QTest::newRow("empty cells only") << QStringList{"", "", ""};
    QTest::newRow("longer than one-unit offsets")
            << QStringList{"x", QString(70'000, u'长'), "y"};
    QTest::newRow("more cells than one-unit count")
            << QStringList(40'000, QStringLiteral("c"));
    QTest::newRow("more cells than one-unit count with byte offsets")
            << QStringList(20'000, QString());
    QTest::newRow("255 units: byte offsets, odd count")
            << QStringList{QString(250, u'a'), "bcdef", ""};
    QTest::newRow("256 units: one-unit offsets")
            << QStringList{QString(250, u'a'), "bcdefg", ""};
}

void tst_GridModelStore::packedRoundTrip()
{
    QFETCH(QStringList, cells);
    const PackedRow row = pack(cells);
    QCOMPARE(row.cellCount(), cells.size());
    QCOMPARE(unpack(row), cells);
    QCOMPARE(row.cell(int(cells.size())), QStringView());
    QCOMPARE(row.cell(-1), QStringView());
    qsizetype text = 0;
    for (const QString &cell : cells)
        text += cell.size();
    QCOMPARE(row.textSize(), text);
}

void tst_GridModelStore::withCell_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("result");

    const QStringList abc{"a", "bb", "ccc"};
    QTest::newRow("first") << abc << 0 << QStringLiteral("xyz") << QStringList{"xyz", "bb", "ccc"};
    QTest::newRow("middle, shorter") << abc << 1 << QString() << QStringList{"a", "", "ccc"};
    QTest::newRow("last, longer") << abc << 2 << QStringLiteral("四五六七")
                                  << QStringList{"a", "bb", "四五六七"};
    QTest::newRow("past the end") << abc << 5 << QStringLiteral("z")
                                  << QStringList{"a", "bb", "ccc", "", "", "z"};
    QTest::newRow("empty past the end changes nothing") << abc << 7 << QString() << abc;
    QTest::newRow("into a null row") << QStringList{} << 1 << QStringLiteral("q")
                                     << QStringList{"", "q"};
    QTest::newRow("grows past byte offsets") << abc << 1 << QString(300, u'x')
                                             << QStringList{"a", QString(300, u'x'), "ccc"};
    QTest::newRow("shrinks to byte offsets") << QStringList{"a", QString(300, u'x'), "c"} << 1
                                             << QStringLiteral("b") << QStringList{"a", "b", "c"};
    QTest::newRow("grows past one-unit offsets") << abc << 1 << QString(70'000, u'x')
                                                 << QStringList{"a", QString(70'000, u'x'), "ccc"};
}

void tst_GridModelStore::withCell()
{
    QFETCH(QStringList, cells);
    QFETCH(int, index);
    QFETCH(QString, text);

    const PackedRow original = cells.isEmpty() ? PackedRow() : pack(cells);
    const PackedRow changed = original.withCell(index, text);

    QTEST(unpack(changed), "result");
    QCOMPARE(unpack(original), cells);
}

void tst_GridModelStore::leftCells()
{
    const PackedRow row = pack({"a", "bb", "ccc"});
    QCOMPARE(unpack(row.leftCells(2)), (QStringList{"a", "bb"}));
    QCOMPARE(unpack(row.leftCells(5)), (QStringList{"a", "bb", "ccc"}));
    QVERIFY(row.leftCells(0).isNull());
}

void tst_GridModelStore::builderPieceByPiece()
{
    PackedRowBuilder builder;
    builder.beginCell();
    builder.appendToCell(u"ab");
    builder.appendToCell(QChar(u'c'));
    builder.endCell();
    builder.append(u"d");
    QCOMPARE(unpack(builder.take()), (QStringList{"abc", "d"}));
    // Reused after take().
    builder.append(u"e");
    QCOMPARE(unpack(builder.take()), (QStringList{"e"}));
}

// The rows one thread builds lie in one block; a changed row gets a block of
// its own, and the old one lives on as long as a handle holds it.
void tst_GridModelStore::rowsShareBlocks()
{
    PackedRowBuilder builder;
    builder.append(u"a");
    const PackedRow first = builder.take();
    builder.append(u"b");
    PackedRow second = builder.take();
    QCOMPARE(first.storageBlock(), second.storageBlock());
    QVERIFY(first.storageBlockBytes() > 1000);

    const PackedRow changed = second.withCell(0, u"c");
    QVERIFY(changed.storageBlock() != second.storageBlock());
    PackedRow copy = second;
    second = PackedRow();
    QCOMPARE(unpack(copy), QStringList{"b"});
    QCOMPARE(unpack(changed), QStringList{"c"});
    QCOMPARE(unpack(first), QStringList{"a"});
    QVERIFY(second.isNull() && second.storageBlock() == nullptr);
}

// Rows read on a worker thread are used, copied and freed on another, after
// the worker has ended.
void tst_GridModelStore::rowsOutliveTheThreadThatMadeThem()
{
    std::vector<PackedRow> rows;
    std::thread worker([&rows] {
        PackedRowBuilder builder;
        for (int i = 0; i < 20'000; ++i) {
            builder.append(QString::number(i));
            builder.append(QString(i % 300, u'x'));
            rows.push_back(builder.take());
        }
    });
    worker.join();
    std::vector<PackedRow> kept;
    for (size_t i = 0; i < rows.size(); i += 7)
        kept.push_back(rows[i]);
    rows.clear();
    for (size_t k = 0; k < kept.size(); ++k) {
        const int i = int(k * 7);
        QCOMPARE(kept[k].cell(0), QString::number(i));
        QCOMPARE(kept[k].cell(1).size(), i % 300);
    }
}

void tst_GridModelStore::removeBodyKeepingHeads_data()
{
    QTest::addColumn<int>("keptCells");
    QTest::addColumn<QStringList>("secondColumn"); // body cell 0 of rows 0..2

    QTest::newRow("only the heads stay") << 0 << QStringList{"0a", "2a", "3a"};
    QTest::newRow("one more fixed column") << 1 << QStringList{"0a", "1a", "2a"};
}

void tst_GridModelStore::removeBodyKeepingHeads()
{
    QFETCH(int, keptCells);
    RowStore store;
    for (int r = 0; r < 4; ++r) {
        const QString n = QString::number(r);
        store.appendRow(n, pack({n + u'a', n + u'b'}));
    }

    store.removeBodyKeepingHeads(1, keptCells);

    QCOMPARE(store.rowCount(), 3);
    QStringList heads, first, second;
    for (int r = 0; r < 3; ++r) {
        heads << store.head(r).toString();
        first << store.cell(r, 1).toString();
        second << store.cell(r, 2).toString();
    }
    QCOMPARE(heads, (QStringList{"0", "1", "2"}));
    QTEST(first, "secondColumn");
    QCOMPARE(second, (QStringList{"0b", "2b", "3b"}));
}

// 100,000 contacts of 21 realistic fields plus their numbers: what the store
// holds, allocator overhead included, stays within 2.5 times the UTF-16 size
// of the texts themselves.
void tst_GridModelStore::memoryWithinBudget()
{
    constexpr int kRows = 100'000;
    ContactGenerator generator;
    RowStore store;
    store.appendNumberedRows(generator.bodies(kRows), 1);

    qsizetype textBytes = 0;
    for (int r = 0; r < store.rowCount(); ++r)
        textBytes += 2 * (store.head(r).size() + store.body(r).textSize());

    const double ratio = double(store.memoryUse()) / double(textBytes);
    QVERIFY2(ratio <= 2.5, qPrintable(QStringLiteral("%1 bytes for %2 bytes of text (%3x)")
                                              .arg(store.memoryUse())
                                              .arg(textBytes)
                                              .arg(ratio, 0, 'f', 2)));
}

QTEST_APPLESS_MAIN(tst_GridModelStore)
#include "tst_gridmodel_store.moc"
