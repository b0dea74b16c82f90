#include "platform/grid/model/GridModel.h"

#include <QTest>

#include <numeric>

// The grid knows, without reading them, whether the number column counts the
// rows 1..n; every way of writing, moving, adding and removing row numbers
// must leave that knowledge as reading the column gives it, and the
// renumbering calls must leave the column as a full renumbering would.

namespace {

PackedRow oneCell(QStringView text)
{
    PackedRowBuilder builder;
    builder.append(text);
    return builder.take();
}

// The header row, then five contacts numbered 1..5 whose names sort e, d, c,
// b, a: a sort moves every number.
void fillNumbered(GridModel &grid)
{
    grid.setCols(3);
    grid.setRows(1);
    std::vector<PackedRow> bodies;
    for (const char16_t *name : {u"e", u"d", u"c", u"b", u"a"})
        bodies.push_back(oneCell(name));
    grid.appendPackedRows(std::move(bodies), 1);
}

bool readsPositions(const GridModel &grid)
{
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, 0) != QString::number(r - grid.FixedRows() + 1))
            return false;
    }
    return true;
}

QString numbers(const GridModel &grid)
{
    QStringList list;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        list << (grid.TextMatrix(r, 0).isNull() ? QStringLiteral("-") : grid.TextMatrix(r, 0));
    return list.join(u' ');
}

std::vector<int> inverse(const std::vector<int> &order)
{
    std::vector<int> back(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        back[size_t(order[i])] = int(i);
    return back;
}

// One step on the grid; `sorts` keeps each sort's order for "unsort".
void play(GridModel &grid, const QString &step, std::vector<std::vector<int>> &sorts)
{
    const QStringList words = step.split(u' ');
    const QString &what = words[0];
    const int a = words.value(1).toInt();
    if (what == u"sort") {
        sorts.push_back(grid.sortRows(1, grid.Rows() - 1, 1, 1, false));
    } else if (what == u"sortdown") {
        sorts.push_back(grid.sortRows(1, grid.Rows() - 1, 1, 1, true));
    } else if (what == u"unsort") {
        grid.permuteRows(1, inverse(sorts.back()));
        sorts.pop_back();
    } else if (what == u"write") { // write ROW TEXT into the number column
        grid.setTextMatrix(a, 0, words.value(2));
    } else if (what == u"remove") { // remove ROW[,ROW...] renumbering
        std::vector<int> rows;
        for (const QString &row : words.value(1).split(u','))
            rows.push_back(row.toInt());
        grid.removeRowsRenumbering(rows);
    } else if (what == u"insert") { // insert ROW renumbering
        grid.insertRowsRenumbering({{a, oneCell(u"new")}});
    } else if (what == u"renumber") {
        grid.renumberRows();
    } else if (what == u"rows") {
        grid.setRows(a);
    } else if (what == u"append") { // append: a row numbered as added
        grid.setRows(grid.Rows() + 1);
        grid.setTextMatrix(grid.Rows() - 1, 0, QString::number(grid.Rows() - 1));
    } else if (what == u"appendpacked") { // appendpacked FIRSTNUMBER
        grid.appendPackedRows({oneCell(u"p"), oneCell(u"q")}, a);
    } else if (what == u"additem") { // additem NUMBER
        grid.AddItem(words.value(1) + QStringLiteral("\tnew"));
    } else if (what == u"clip") { // clip ROW TEXT: TEXT and a name pasted over the number and name of ROW
        grid.setRow(a);
        grid.setCol(0);
        grid.setRowSel(a);
        grid.setColSel(1);
        grid.setClip(words.value(2) + QStringLiteral("\tz"));
    } else if (what == u"removekeeping") { // the body of ROW out, the numbers stay
        grid.removeRowKeepingFixedCols(a);
    } else if (what == u"insertkeeping") {
        grid.insertRowKeepingFixedCols(a, oneCell(u"new"), words.value(2));
    } else if (what == u"restore") { // the numbers a sort had moved, back where they were
        grid.restoreRowNumbers({{1, QStringLiteral("5")}, {5, QStringLiteral("1")}});
    } else {
        QFAIL(qPrintable(step));
    }
}

} // namespace

class tst_RowNumberOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("numbers"); // afterwards
        QTest::newRow("a list just read") << QStringList{} << "1 2 3 4 5";
        QTest::newRow("a sort moves the numbers") << QStringList{"sort"} << "5 4 3 2 1";
        QTest::newRow("a descending sort moves none") << QStringList{"sortdown"} << "1 2 3 4 5";
        QTest::newRow("a sort taken back") << QStringList{"sort", "unsort"} << "1 2 3 4 5";
        QTest::newRow("a delete in order") << QStringList{"remove 2"} << "1 2 3 4";
        QTest::newRow("a delete after a sort renumbers") << QStringList{"sort", "remove 2"} << "1 2 3 4";
        QTest::newRow("a delete after a sort taken back") << QStringList{"sort", "unsort", "remove 1"} << "1 2 3 4";
        QTest::newRow("several rows deleted") << QStringList{"remove 1,3,5"} << "1 2";
        QTest::newRow("an insert in order") << QStringList{"insert 2"} << "1 2 3 4 5 6";
        QTest::newRow("an insert at the end") << QStringList{"insert 6"} << "1 2 3 4 5 6";
        QTest::newRow("an insert after a sort") << QStringList{"sort", "insert 1"} << "1 2 3 4 5 6";
        QTest::newRow("a delete taken back after a sort")
            << QStringList{"sort", "remove 3", "insert 3", "restore"} << "5 2 3 4 1"; // as the history puts them
        QTest::newRow("a number written out of place") << QStringList{"write 3 9"} << "1 2 9 4 5";
        QTest::newRow("and written back") << QStringList{"write 3 9", "write 3 3"} << "1 2 3 4 5";
        QTest::newRow("two written out of place, then back")
            << QStringList{"write 2 x", "write 4 y", "write 4 4", "write 2 2"} << "1 2 3 4 5";
        QTest::newRow("the last number written out of place") << QStringList{"write 5 7"} << "1 2 3 4 7";
        QTest::newRow("the same number written again") << QStringList{"write 2 2"} << "1 2 3 4 5";
        QTest::newRow("a number emptied") << QStringList{"write 4"} << "1 2 3 - 5";
        QTest::newRow("written out of place, then a delete")
            << QStringList{"write 3 9", "remove 1"} << "1 2 3 4";
        QTest::newRow("a paste over the number column") << QStringList{"clip 2 9"} << "1 9 3 4 5";
        QTest::newRow("a paste of the right number") << QStringList{"write 2 x", "clip 2 2"} << "1 2 3 4 5";
        QTest::newRow("rows added have no number") << QStringList{"rows 8"} << "1 2 3 4 5 - -";
        QTest::newRow("rows dropped at the end") << QStringList{"rows 4"} << "1 2 3";
        QTest::newRow("rows dropped from a broken count")
            << QStringList{"write 5 x", "rows 5"} << "1 2 3 4";
        QTest::newRow("a row added with its number") << QStringList{"append", "append"} << "1 2 3 4 5 6 7";
        QTest::newRow("a row added with another number") << QStringList{"additem 9"} << "1 2 3 4 5 9";
        QTest::newRow("a row added with its number as an item") << QStringList{"additem 6"} << "1 2 3 4 5 6";
        QTest::newRow("rows read on") << QStringList{"appendpacked 6"} << "1 2 3 4 5 6 7";
        QTest::newRow("rows read on with other numbers") << QStringList{"appendpacked 1"} << "1 2 3 4 5 1 2";
        QTest::newRow("rows read on after a sort") << QStringList{"sort", "appendpacked 6"} << "5 4 3 2 1 6 7";
        QTest::newRow("a body out, the numbers staying") << QStringList{"removekeeping 2"} << "1 2 3 4";
        QTest::newRow("a body in, the last number given")
            << QStringList{"removekeeping 2", "insertkeeping 2 5"} << "1 2 3 4 5";
        QTest::newRow("a body in with another last number")
            << QStringList{"removekeeping 2", "insertkeeping 2 8"} << "1 2 3 4 8";
        QTest::newRow("renumbered after a sort") << QStringList{"sort", "renumber"} << "1 2 3 4 5";
        QTest::newRow("renumbered, in order already") << QStringList{"renumber"} << "1 2 3 4 5";
    }

    void steps()
    {
        QFETCH(QStringList, steps);
        GridModel grid;
        fillNumbered(grid);
        QVERIFY(grid.rowNumbersInOrder());
        std::vector<std::vector<int>> sorts;
        for (const QString &step : steps) {
            play(grid, step, sorts);
            QVERIFY2(grid.rowNumbersInOrder() == readsPositions(grid),
                     qPrintable(QStringLiteral("after \"%1\": %2, said %3")
                                    .arg(step, numbers(grid), grid.rowNumbersInOrder() ? "in order" : "not in order")));
        }
        QTEST(numbers(grid), "numbers");
    }

    // A copy of the cells, as the recovery store takes one, knows what the
    // grid knew.
    void copiesKnowToo()
    {
        GridModel grid;
        fillNumbered(grid);
        QVERIFY(RowStore(grid.cellStore()).headsCountRows());
        grid.setTextMatrix(2, 0, QStringLiteral("x"));
        QVERIFY(!RowStore(grid.cellStore()).headsCountRows());
    }

    // Numbers counted from another first row once the fixed rows change.
    void fixedRowsMoveTheCount()
    {
        GridModel grid;
        fillNumbered(grid);
        grid.setFixedRows(2);
        QCOMPARE(grid.rowNumbersInOrder(), readsPositions(grid));
        grid.renumberRows();
        QVERIFY(grid.rowNumbersInOrder());
        QVERIFY(readsPositions(grid));
    }
};

QTEST_APPLESS_MAIN(tst_RowNumberOrder)
#include "tst_rownumberorder.moc"
