#include "tst_gridmodel_fixture.h"

#include "platform/grid/model/GridSort.h"

#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <numeric>

class tst_GridModelSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void readsAsNumber_data();
    void readsAsNumber();
    void wholeRowsMove();
    void subRange();
    void stable();
    void severalKeys_data();
    void severalKeys();
    void onlySortOneSorts();
    void codeUnitOrderIsCollationOrder();
    void largeListAsCollatorOrders_data() { keyKinds(); }
    void largeListAsCollatorOrders();
    void anyTextsAsCollatorOrders_data() { keyKinds(); }
    void anyTextsAsCollatorOrders();

private:
    // The two ways texts get their collation keys: ICU's bytes where they
    // order as QCollator's keys (this build), and QCollator's keys, which a
    // build of other collation rules falls back to.
    static void keyKinds()
    {
        QTest::addColumn<bool>("qCollatorKeysOnly");
        QTest::newRow("ICU's key bytes") << false;
        QTest::newRow("QCollator's keys") << true;
    }
    // A grid whose column 1 holds `keys` and column 2 the keys' original
    // positions, with the cursor in column 1.
    static void load(RecordingGrid &grid, const QStringList &keys);
};

void tst_GridModelSort::load(RecordingGrid &grid, const QStringList &keys)
{
    grid.setCols(3);
    grid.setRows(int(keys.size()) + 1);
    for (int i = 0; i < keys.size(); ++i) {
        grid.setTextMatrix(i + 1, 0, QString::number(i + 1));
        grid.setTextMatrix(i + 1, 1, keys[i]);
        grid.setTextMatrix(i + 1, 2, QString::number(i));
    }
    grid.setRow(1);
    grid.setCol(1);
    grid.resetCounts();
}

void tst_GridModelSort::order_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("numbers by value") << QStringList{"9", "100", "10"}
                                      << QStringList{"9", "10", "100"};
    QTest::newRow("signs, fractions and exponents")
            << QStringList{"1e2", "-5", "+3", "2.50", "-0.5", "7."}
            << QStringList{"-5", "-0.5", "2.50", "+3", "7.", "1e2"};
    QTest::newRow("spaces around numbers") << QStringList{" 20", "3 ", " 100 "}
                                           << QStringList{"3 ", " 20", " 100 "};
    QTest::newRow("numbers before text") << QStringList{"b", "2", "a", "1.5"}
                                         << QStringList{"1.5", "2", "a", "b"};
    QTest::newRow("phone numbers with leading zeros")
            << QStringList{"010-8888", "0755", "021"} << QStringList{"021", "0755", "010-8888"};
    QTest::newRow("pinyin") << QStringList{"张", "陈", "白", "阿"}
                            << QStringList{"阿", "白", "陈", "张"};
    QTest::newRow("full names in pinyin") << QStringList{"王小明", "李四", "王刚", "赵六"}
                                          << QStringList{"李四", "王刚", "王小明", "赵六"};
    QTest::newRow("Latin without case") << QStringList{"cherry", "Banana", "apple"}
                                        << QStringList{"apple", "Banana", "cherry"};
    QTest::newRow("empty text first among texts") << QStringList{"b", "", "3", "a"}
                                                  << QStringList{"3", "", "a", "b"};
    // Control characters collate as nothing at all, yet the cell is not empty.
    QTest::newRow("empty text before texts that collate as empty")
            << QStringList{"b", "\x01\x01", "a", "", "\x01"}
            << QStringList{"", "\x01\x01", "\x01", "a", "b"};
    QTest::newRow("not quite numbers are text")
            << QStringList{"x", "1e", "1.2.3", "5", "0x10", "."}
            << QStringList{"5", ".", "0x10", "1.2.3", "1e", "x"};
    QTest::newRow("too large for a number") << QStringList{"1e999", "2"}
                                            << QStringList{"2", "1e999"};
}

void tst_GridModelSort::order()
{
    QFETCH(QStringList, keys);
    RecordingGrid grid;
    load(grid, keys);

    grid.setSort(1);

    QTEST(grid.column(1), "sorted");
}

void tst_GridModelSort::readsAsNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << QStringLiteral("42") << true << 42.0;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7.0;
    QTest::newRow("negative fraction") << QStringLiteral("-3.25") << true << -3.25;
    QTest::newRow("exponent") << QStringLiteral("2.5E-3") << true << 0.0025;
    QTest::newRow("trailing point") << QStringLiteral("5.") << true << 5.0;
    QTest::newRow("spaces") << QStringLiteral("  12  ") << true << 12.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << false << 0.0;
    QTest::newRow("group separator") << QStringLiteral("1,000") << false << 0.0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << false << 0.0;
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
    QTest::newRow("overflow") << QStringLiteral("1e400") << false << 0.0;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0.0;
}

void tst_GridModelSort::readsAsNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    double value = 0;
    QCOMPARE(readsAsSortNumber(text, &value), number);
    if (number)
        QTEST(value, "value");
}

void tst_GridModelSort::wholeRowsMove()
{
    RecordingGrid grid;
    load(grid, {"c", "a", "b"});
    grid.setRowHeight(1, 500);
    grid.setRow(3);
    grid.setCol(1);
    grid.resetCounts();

    grid.setSort(1);

    QCOMPARE(grid.column(1), (QStringList{"a", "b", "c"}));
    QCOMPARE(grid.column(2), (QStringList{"1", "2", "0"}));
    QCOMPARE(grid.column(0), (QStringList{"2", "3", "1"})); // numbers travel with their rows
    QCOMPARE(grid.TextMatrix(0, 1), QString());
    QCOMPARE(grid.RowHeight(1), 500);
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.Col(), 1);
    QCOMPARE(grid.cellChanges, 0);
    QVERIFY(grid.contentChanges > 0);
}

void tst_GridModelSort::subRange()
{
    RecordingGrid grid;
    load(grid, {"f", "e", "d", "c", "b", "a"});
    grid.setRow(5);
    grid.setRowSel(2);

    grid.setSort(1);

    QCOMPARE(grid.column(1), (QStringList{"f", "b", "c", "d", "e", "a"}));
    QCOMPARE(grid.Row(), 5);
    QCOMPARE(grid.RowSel(), 2);
}

// Enough rows that the sort merges runs instead of inserting one by one.
void tst_GridModelSort::stable()
{
    const QStringList variants{"b", "APPLE", "a", "apple", "Apple", "2", "2.0"};
    const int rank[] = {3, 2, 1, 2, 2, 0, 0}; // equal keys share a rank
    QStringList keys;
    std::vector<std::pair<int, int>> expected; // (rank, original position)
    for (int i = 0; i < 300; ++i) {
        const int v = (i * 5 + i / 7) % int(variants.size());
        keys << variants[v];
        expected.emplace_back(rank[v], i);
    }
    std::sort(expected.begin(), expected.end());
    QStringList positions;
    for (const auto &[r, i] : expected)
        positions << QString::number(i);

    RecordingGrid grid;
    load(grid, keys);
    grid.setSort(1);

    QCOMPARE(grid.column(2), positions);
}

void tst_GridModelSort::severalKeys_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("colSel");
    QTest::addColumn<QStringList>("order"); // column 3 after the sort

    QTest::newRow("column 1 then 2") << 1 << 2 << QStringList{"r4", "r2", "r1", "r3"};
    QTest::newRow("corners given right to left") << 2 << 1 << QStringList{"r4", "r2", "r1", "r3"};
    QTest::newRow("column 2 then 3") << 2 << 3 << QStringList{"r1", "r4", "r2", "r3"};
    QTest::newRow("one key keeps ties in order") << 1 << 1
                                                 << QStringList{"r2", "r4", "r1", "r3"};
}

void tst_GridModelSort::severalKeys()
{
    QFETCH(int, col);
    QFETCH(int, colSel);

    RecordingGrid grid;
    grid.setCols(4);
    grid.setRows(5);
    const QStringList rows[] = {{"王", "1", "r1"}, {"李", "20", "r2"}, {"王", "100", "r3"},
                                {"李", "3", "r4"}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            grid.setTextMatrix(r + 1, c + 1, rows[r][c]);
    }
    grid.setRow(2);
    grid.setCol(col);
    grid.setColSel(colSel); // Row = RowSel: all rows

    grid.setSort(1);

    QTEST(grid.column(3), "order");
}

void tst_GridModelSort::onlySortOneSorts()
{
    RecordingGrid grid;
    load(grid, {"b", "a"});
    for (int setting : {0, 2, 9, -1})
        grid.setSort(setting);
    QCOMPARE(grid.column(1), (QStringList{"b", "a"}));
    QCOMPARE(grid.contentChanges, 0);
}

namespace {

QCollator contactCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int sign(int x)
{
    return (x > 0) - (x < 0);
}

QString randomText(QRandomGenerator &random, QStringView alphabet, int maxLength)
{
    QString text;
    for (int i = random.bounded(maxLength + 1); i > 0; --i)
        text += alphabet[random.bounded(int(alphabet.size()))];
    return text;
}

} // namespace

// The sort compares texts of digits, spaces, '-', '.' and '/' by their code
// units instead of their collation keys: both orders must agree on every
// pair, equality included.
void tst_GridModelSort::codeUnitOrderIsCollationOrder()
{
    const QString alphabet = QStringLiteral("0123456789 -./");
    QVERIFY(collatesAsCodeUnits(alphabet));
    QVERIFY(!collatesAsCodeUnits(u"010-1234,5"));
    QVERIFY(!collatesAsCodeUnits(u"(010)1234"));
    const QCollator collator = contactCollator();
    QRandomGenerator random(99);
    for (int i = 0; i < 50'000; ++i) {
        const QString a = randomText(random, alphabet, 6);
        // Often a variation of the first, so that long common prefixes occur.
        const QString b = random.bounded(2) ? randomText(random, alphabet, 6)
                                            : a.left(random.bounded(int(a.size()) + 1))
                    + randomText(random, alphabet, 3);
        QVERIFY(collatesAsCodeUnits(a) && collatesAsCodeUnits(b));
        QVERIFY2(sign(collator.compare(a, b)) == sign(a.compare(b)),
                 qPrintable(QStringLiteral("\"%1\" vs \"%2\"").arg(a, b)));
    }
}

// Enough rows that the keys are read and ranked on several threads: the
// order is that of a plain stable sort comparing as the sort is documented
// (numbers by value first, texts by QCollator). Columns 1 and 2 hold texts
// that need collation; column 3 only numbers and texts of digits and '-',
// some longer than the sixteen characters the sort packs into one integer.
void tst_GridModelSort::largeListAsCollatorOrders()
{
    QFETCH(bool, qCollatorKeysOnly);
    sortByQCollatorKeysOnlyForTesting(qCollatorKeysOnly);
    const auto back = qScopeGuard([] { sortByQCollatorKeysOnlyForTesting(false); });
    const int rows = 70'000;
    const QStringList names = {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
                               QStringLiteral("Li Na"), QStringLiteral("li na"), QString(),
                               QStringLiteral("阿"), QStringLiteral("赵六"), QStringLiteral("007"),
                               QStringLiteral("-3.5"), QStringLiteral(" 12 ")};
    QRandomGenerator random(5);
    RowStore store;
    store.resize(rows);
    for (int r = 0; r < rows; ++r) {
        store.setCell(r, 1, names[random.bounded(int(names.size()))]);
        store.setCell(r, 2, random.bounded(2) ? QString::number(random.bounded(500))
                                              : names[random.bounded(int(names.size()))]
                                    + QString::number(random.bounded(9)));
        store.setCell(r, 3, random.bounded(4) == 0 ? QString::number(random.bounded(500))
                                                   : QStringLiteral("0101-2020-3030-")
                                    .left(random.bounded(16))
                                    + randomText(random, u"012-", 6));
    }
    const QCollator collator = contactCollator();
    auto compareCells = [&collator](QStringView a, QStringView b) {
        double x = 0;
        double y = 0;
        const bool xNumber = readsAsSortNumber(a, &x);
        const bool yNumber = readsAsSortNumber(b, &y);
        if (xNumber && yNumber)
            return x < y ? -1 : (y < x ? 1 : 0);
        if (xNumber != yNumber)
            return xNumber ? -1 : 1;
        return sign(collator.compare(a, b));
    };
    const std::pair<int, int> keyRanges[] = {{1, 2}, {3, 3}};
    for (const std::pair<int, int> &keys : keyRanges) {
        const int firstKey = keys.first;
        const int lastKey = keys.second;
        std::vector<int> expected(static_cast<size_t>(rows));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (int col = firstKey; col <= lastKey; ++col) {
                if (const int c = compareCells(store.cell(a, col), store.cell(b, col)))
                    return c < 0;
            }
            return false;
        });
        QVERIFY2(genericSortOrder(store, 0, rows - 1, firstKey, lastKey) == expected,
                 qPrintable(QStringLiteral("keys %1..%2").arg(firstKey).arg(lastKey)));
    }
}

// Texts of every kind the collation tells apart (Han characters with more
// than one reading, case, accents written whole or combining, full-width
// letters, punctuation, emoji), often sharing long beginnings as addresses
// do: the sort's keys must order them exactly as QCollator compares them.
void tst_GridModelSort::anyTextsAsCollatorOrders()
{
    QFETCH(bool, qCollatorKeysOnly);
    sortByQCollatorKeysOnlyForTesting(qCollatorKeysOnly);
    const auto back = qScopeGuard([] { sortByQCollatorKeysOnlyForTesting(false); });
    const QString alphabet = QStringLiteral("张章长曾增王汪行重乐北京市朝阳区路号aAbBeEéÉêzZ \u0301-.,(）ＡＢ１2")
        + QString::fromUtf16(u"\U0001F600\U00020000");
    const QStringList beginnings = {QString(), QStringLiteral("北京市朝阳区建国路"), QStringLiteral("Zhang "),
                                    QStringLiteral("上海市浦东新区世纪大道100号")};
    QRandomGenerator random(11);
    const int rows = 30'000;
    RowStore store;
    store.resize(rows);
    for (int r = 0; r < rows; ++r) {
        QString text = beginnings[random.bounded(int(beginnings.size()))];
        for (int i = random.bounded(8); i > 0; --i) {
            const int at = random.bounded(int(alphabet.size()));
            // Keep surrogate pairs whole.
            if (alphabet[at].isHighSurrogate())
                text += alphabet.mid(at, 2);
            else if (!alphabet[at].isLowSurrogate())
                text += alphabet[at];
        }
        store.setCell(r, 1, text);
    }
    const QCollator collator = contactCollator();
    std::vector<int> expected(static_cast<size_t>(rows));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const QStringView x = store.cell(a, 1);
        const QStringView y = store.cell(b, 1);
        double xValue = 0;
        double yValue = 0;
        const bool xNumber = readsAsSortNumber(x, &xValue);
        const bool yNumber = readsAsSortNumber(y, &yValue);
        if (xNumber && yNumber)
            return xValue < yValue;
        if (xNumber != yNumber)
            return xNumber;
        return collator.compare(x, y) < 0;
    });
    const std::vector<int> order = genericSortOrder(store, 0, rows - 1, 1, 1);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != expected[i]) {
            QFAIL(qPrintable(QStringLiteral("place %1: \"%2\", expected \"%3\"")
                                     .arg(i)
                                     .arg(store.cell(order[i], 1).toString(), store.cell(expected[i], 1).toString())));
        }
    }
}

QTEST_APPLESS_MAIN(tst_GridModelSort)
#include "tst_gridmodel_sort.moc"
