#include "ContactRows.h"

#include "contacts/model/MergedRows.h"
#include "platform/grid/model/GridModel.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace F = ContactField;

using Steps = std::vector<MergeStep>;

// Merges on a grid of ten numbered contacts "c0".."c9" (row 0 the header).
class tst_MergedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applyAndRevert_data();
    void applyAndRevert();
    void rowNumbersStayInPlace();

private:
    static void fill(GridModel &grid);
    static QStringList column(const GridModel &grid, int col);
};

void tst_MergedRows::fill(GridModel &grid)
{
    grid.setCols(22);
    grid.setRows(11);
    for (int row = 1; row < 11; ++row) {
        grid.setTextMatrix(row, 0, QString::number(row));
        grid.setBodyRow(row, contactRow({{F::FamilyName, u"c%1"_s.arg(row - 1)}}));
    }
}

QStringList tst_MergedRows::column(const GridModel &grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.Rows(); ++row)
        texts << grid.TextMatrix(row, col);
    return texts;
}

void tst_MergedRows::applyAndRevert_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("names"); // column 1 after the merges
    const PackedRow m = contactRow({{F::FamilyName, u"M"_s}});
    const PackedRow n = contactRow({{F::FamilyName, u"N"_s}});
    QTest::newRow("two contacts") << Steps{{{2, 5}, m}}
                                  << QStringList{u"c0"_s, u"c1"_s, u"M"_s, u"c3"_s, u"c4"_s, u"c6"_s,
                                                 u"c7"_s, u"c8"_s, u"c9"_s};
    QTest::newRow("three, the last row among them") << Steps{{{0, 4, 9}, m}}
            << QStringList{u"M"_s, u"c1"_s, u"c2"_s, u"c3"_s, u"c5"_s, u"c6"_s, u"c7"_s, u"c8"_s};
    QTest::newRow("two groups at once") << Steps{{{1, 3}, m}, {{0, 8, 9}, n}}
            << QStringList{u"N"_s, u"M"_s, u"c2"_s, u"c4"_s, u"c5"_s, u"c6"_s, u"c7"_s};
    QTest::newRow("neighbours") << Steps{{{6, 7}, m}}
            << QStringList{u"c0"_s, u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s, u"M"_s, u"c8"_s, u"c9"_s};
}

void tst_MergedRows::applyAndRevert()
{
    QFETCH(Steps, steps);
    QFETCH(QStringList, names);
    GridModel grid;
    fill(grid);
    std::vector<PackedRow> before(grid.bodyRows(1).begin(), grid.bodyRows(1).end());
    const MergedRows merge(grid, 1, steps);
    merge.apply(grid);
    QCOMPARE(column(grid, 1), names);
    merge.revert(grid);
    QCOMPARE(grid.Rows(), 11);
    const std::vector<PackedRow> after(grid.bodyRows(1).begin(), grid.bodyRows(1).end());
    QVERIFY(after == before);
    // Again, as redo and undo do.
    merge.apply(grid);
    QCOMPARE(column(grid, 1), names);
    merge.revert(grid);
    QCOMPARE(column(grid, 1).join(u','), u"c0,c1,c2,c3,c4,c5,c6,c7,c8,c9"_s);
}

void tst_MergedRows::rowNumbersStayInPlace()
{
    GridModel grid;
    fill(grid);
    grid.setTextMatrix(10, 0, u"十"_s);
    const MergedRows merge(grid, 1, Steps{{{0, 1, 2}, contactRow({})}});
    merge.apply(grid);
    QCOMPARE(column(grid, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
    merge.revert(grid);
    QCOMPARE(column(grid, 0).last(), u"十"_s);
    QCOMPARE(column(grid, 0).size(), 10);
    QCOMPARE(merge.removedCount(), 2);
    QCOMPARE(merge.firstMergedRow(), 1);
}

QTEST_APPLESS_MAIN(tst_MergedRows)
#include "tst_mergedrows.moc"
