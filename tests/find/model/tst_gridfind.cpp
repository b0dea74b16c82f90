#include "find/model/FindSession.h"
#include "find/model/GridFind.h"
#include "find/model/PinyinCache.h"
#include "platform/grid/model/GridModel.h"

#include <QRect>
#include <QSignalSpy>
#include <QTest>

namespace {

// Three contacts of three columns:
//        1       2        3
//   1  张伟    13800   zw@x.cn
//   2  李明    王芳     (empty)
//   3  张卫    Ｚｗ      伟
void fillContacts(GridModel &grid)
{
    grid.setCols(4);
    grid.setRows(4);
    const QStringList cells{
        QStringLiteral("张伟"), QStringLiteral("13800"), QStringLiteral("zw@x.cn"),
        QStringLiteral("李明"), QStringLiteral("王芳"), QString(),
        QStringLiteral("张卫"), QStringLiteral("Ｚｗ"), QStringLiteral("伟"),
    };
    for (int i = 0; i < int(cells.size()); ++i)
        grid.setTextMatrix(1 + i / 3, 1 + i % 3, cells[i]);
    // Column 0 and the header row are not contact cells.
    grid.setTextMatrix(0, 1, QStringLiteral("姓名 zw"));
    grid.setTextMatrix(2, 0, QStringLiteral("zw"));
}

// Four contacts of four columns, "x" on a chessboard's black squares:
//        1  2  3  4
//   1    x  .  x  .
//   2    .  x  .  x
//   3    x  .  x  .
//   4    .  x  .  x
void fillChessboard(GridModel &grid)
{
    grid.setCols(5);
    grid.setRows(5);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c)
            grid.setTextMatrix(r, c, (r + c) % 2 == 0 ? QStringLiteral("x") : QStringLiteral("o"));
    }
}

// Blocks as (col, row) rectangles, for the table.
FindScope scopeOf(int place, int col, const QList<QRect> &blocks)
{
    if (place == FindScope::CurrentColumn)
        return FindScope::column(col);
    if (place == FindScope::Everywhere)
        return {};
    std::vector<FindScope::Block> list;
    for (const QRect &block : blocks)
        list.push_back(FindScope::blockOf(block.top(), block.left(), block.bottom(), block.right()));
    return FindScope::blocks(std::move(list));
}

QRect cells(int row, int col, int rowSel, int colSel)
{
    return QRect(QPoint(col, row), QPoint(colSel, rowSel));
}

} // namespace

Q_DECLARE_METATYPE(FindDirection)

// Finding through the grid: order, wrapping, direction, no match.
class tst_GridFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<FindDirection>("direction");
        QTest::addColumn<bool>("includeStart");
        QTest::addColumn<int>("foundRow"); // 0: not found
        QTest::addColumn<int>("foundCol");

        const FindDirection next = FindDirection::Next;
        const FindDirection previous = FindDirection::Previous;
        QTest::newRow("the start cell itself") << "zw" << 1 << 1 << next << true << 1 << 1;
        QTest::newRow("next after the start") << "zw" << 1 << 1 << next << false << 1 << 3;
        QTest::newRow("along the row, then down") << "zw" << 1 << 3 << next << false << 3 << 1;
        QTest::newRow("full-width cell") << "zw" << 3 << 1 << next << false << 3 << 2;
        QTest::newRow("wraps to the first row") << "zw" << 3 << 2 << next << false << 1 << 1;
        QTest::newRow("previous") << "zw" << 3 << 2 << previous << false << 3 << 1;
        QTest::newRow("previous goes up a row") << "zw" << 3 << 1 << previous << false << 1 << 3;
        QTest::newRow("previous wraps to the last cell") << "wei" << 1 << 1 << previous << false << 3 << 3;
        QTest::newRow("the only match is the start") << "13800" << 1 << 2 << next << false << 1 << 2;
        QTest::newRow("no match") << "xyz" << 2 << 2 << next << false << 0 << 0;
        QTest::newRow("no match backwards") << "xyz" << 2 << 2 << previous << true << 0 << 0;
        QTest::newRow("header and row numbers are not searched") << "姓名" << 1 << 1 << next << true << 0 << 0;
        QTest::newRow("start in the row-number column") << "zw" << 1 << 0 << next << false << 1 << 1;
        QTest::newRow("previous from the row-number column") << "wf" << 3 << 0 << previous << false << 2 << 2;
        QTest::newRow("empty query") << "" << 1 << 1 << next << true << 0 << 0;
    }

    void find()
    {
        QFETCH(QString, query);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(FindDirection, direction);
        QFETCH(bool, includeStart);
        QFETCH(int, foundRow);
        QFETCH(int, foundCol);

        GridModel grid;
        fillContacts(grid);
        GridFind find(grid);
        find.start(FindPattern(query, &PinyinCache::shared()), {row, col}, direction, includeStart);
        const GridFind::State state = find.resume(QDeadlineTimer::Forever);
        if (foundRow == 0) {
            QCOMPARE(state, GridFind::State::NotFound);
        } else {
            QCOMPARE(state, GridFind::State::Found);
            QCOMPARE(find.found(), (CellPos{foundRow, foundCol}));
        }
    }

    // Each scope both ways, within it and wrapping round it, from inside it
    // and from outside, over the chessboard.
    void scoped_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QList<QRect>>("blocks"); // 选定区域
        QTest::addColumn<int>("row");             // the cursor; 当前列 is its column
        QTest::addColumn<int>("col");
        QTest::addColumn<FindDirection>("direction");
        QTest::addColumn<int>("foundRow"); // 0: not found
        QTest::addColumn<int>("foundCol");

        const FindDirection next = FindDirection::Next;
        const FindDirection previous = FindDirection::Previous;
        const int all = FindScope::Everywhere;
        const int column = FindScope::CurrentColumn;
        const int selection = FindScope::Selection;
        const QList<QRect> none;
        QTest::newRow("everywhere: next") << all << none << 1 << 1 << next << 1 << 3;
        QTest::newRow("everywhere: next wraps") << all << none << 4 << 4 << next << 1 << 1;
        QTest::newRow("everywhere: previous") << all << none << 2 << 2 << previous << 1 << 3;
        QTest::newRow("everywhere: previous wraps") << all << none << 1 << 1 << previous << 4 << 4;

        QTest::newRow("column: next skips the other columns") << column << none << 2 << 2 << next << 4 << 2;
        QTest::newRow("column: next wraps in the column") << column << none << 4 << 2 << next << 2 << 2;
        QTest::newRow("column: previous") << column << none << 4 << 2 << previous << 2 << 2;
        QTest::newRow("column: previous wraps in the column") << column << none << 2 << 2 << previous << 4 << 2;
        QTest::newRow("column: from a cell without a match") << column << none << 1 << 4 << next << 2 << 4;
        QTest::newRow("column: wraps past the last row") << column << none << 3 << 1 << next << 1 << 1;

        const QList<QRect> block{cells(2, 2, 3, 3)};
        QTest::newRow("block: next") << selection << block << 2 << 2 << next << 3 << 3;
        QTest::newRow("block: next wraps in the block") << selection << block << 3 << 3 << next << 2 << 2;
        QTest::newRow("block: previous") << selection << block << 3 << 3 << previous << 2 << 2;
        QTest::newRow("block: previous wraps in the block") << selection << block << 2 << 2 << previous << 3 << 3;
        QTest::newRow("block, corners the other way") << selection << QList<QRect>{cells(3, 3, 2, 2)} << 2 << 2 << next
                                                       << 3 << 3;
        QTest::newRow("block: from above it") << selection << block << 1 << 4 << next << 2 << 2;
        QTest::newRow("block: from below it, wrapping") << selection << block << 4 << 1 << next << 2 << 2;
        QTest::newRow("block: previous from below it") << selection << block << 4 << 1 << previous << 3 << 3;
        QTest::newRow("block: previous from above it, wrapping") << selection << block << 1 << 4 << previous << 3 << 3;
        QTest::newRow("block: from the right of its row") << selection << block << 2 << 4 << next << 3 << 3;
        QTest::newRow("block: previous from the right of its row") << selection << block << 2 << 4 << previous << 2 << 2;
        QTest::newRow("block: from the number column") << selection << block << 3 << 0 << next << 3 << 3;
        QTest::newRow("block without a match") << selection << QList<QRect>{cells(1, 2, 1, 2)} << 1 << 2 << next << 0
                                               << 0;

        const QList<QRect> rows{cells(3, 1, 4, 4)}; // as a click on the numbers 3 and 4 selects them
        QTest::newRow("whole rows: next") << selection << rows << 3 << 1 << next << 3 << 3;
        QTest::newRow("whole rows: next wraps to the first row") << selection << rows << 4 << 4 << next << 3 << 1;
        QTest::newRow("whole rows: previous goes up a row") << selection << rows << 4 << 2 << previous << 3 << 3;
        QTest::newRow("whole rows: previous wraps to the last") << selection << rows << 3 << 1 << previous << 4 << 4;

        // The first row's right half and the last row's left half: the cells
        // between them are not looked in.
        const QList<QRect> ranges{cells(1, 3, 1, 4), cells(4, 1, 4, 2)};
        QTest::newRow("ranges: next passes over the cells between") << selection << ranges << 1 << 3 << next << 4 << 2;
        QTest::newRow("ranges: next wraps to the first range") << selection << ranges << 4 << 2 << next << 1 << 3;
        QTest::newRow("ranges: previous") << selection << ranges << 4 << 2 << previous << 1 << 3;
        QTest::newRow("ranges: previous wraps to the last range") << selection << ranges << 1 << 3 << previous << 4
                                                                  << 2;
        QTest::newRow("ranges: from a cell between them") << selection << ranges << 2 << 2 << next << 4 << 2;
        QTest::newRow("ranges: previous from a cell between them") << selection << ranges << 2 << 2 << previous << 1
                                                                   << 3;
        QTest::newRow("ranges: side by side in the same rows")
            << selection << QList<QRect>{cells(1, 1, 2, 1), cells(1, 4, 2, 4)} << 1 << 1 << next << 2 << 4;
        QTest::newRow("ranges past the grid are cut to it")
            << selection << QList<QRect>{cells(3, 3, 9, 9)} << 3 << 3 << next << 4 << 4;
    }

    void scoped()
    {
        QFETCH(int, place);
        QFETCH(QList<QRect>, blocks);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(FindDirection, direction);
        QFETCH(int, foundRow);
        QFETCH(int, foundCol);

        GridModel grid;
        fillChessboard(grid);
        GridFind find(grid);
        find.start(FindPattern(u"x", &PinyinCache::shared()), {row, col}, direction, false,
                   scopeOf(place, col, blocks));
        const GridFind::State state = find.resume(QDeadlineTimer::Forever);
        if (foundRow == 0) {
            QCOMPARE(state, GridFind::State::NotFound);
        } else {
            QCOMPARE(state, GridFind::State::Found);
            QCOMPARE(find.found(), (CellPos{foundRow, foundCol}));
        }
    }

    // Rows a filter hides are passed over inside a block too.
    void scopedPassesOverHiddenRows()
    {
        GridModel grid;
        fillChessboard(grid);
        grid.setShownRows({1, 2, 4});
        GridFind find(grid);
        find.start(FindPattern(u"x", &PinyinCache::shared()), {2, 2}, FindDirection::Next, false,
                   FindScope::blocks({FindScope::blockOf(1, 1, 4, 1)}));
        QCOMPARE(find.resume(QDeadlineTimer::Forever), GridFind::State::Found);
        QCOMPARE(find.found(), (CellPos{1, 1})); // (3, 1) is hidden: wrapped round
    }

    void slicesGoOnWhereTheyStopped()
    {
        // A deadline that has passed still looks at a first batch of cells;
        // the find then goes on from there until it has been round once.
        GridModel grid;
        grid.setCols(3);
        grid.setRows(5001);
        grid.setTextMatrix(4000, 2, QStringLiteral("王芳"));
        GridFind find(grid);
        find.start(FindPattern(u"wangf", &PinyinCache::shared()), {4001, 1}, FindDirection::Next, false);
        int slices = 0;
        while (find.resume(QDeadlineTimer(0)) == GridFind::State::Running)
            ++slices;
        QVERIFY(slices > 1);
        QCOMPARE(find.state(), GridFind::State::Found);
        QCOMPARE(find.found(), (CellPos{4000, 2}));

        find.start(FindPattern(u"nothing", &PinyinCache::shared()), {1, 1}, FindDirection::Previous, true);
        while (find.resume(QDeadlineTimer(0)) == GridFind::State::Running) {
        }
        QCOMPARE(find.state(), GridFind::State::NotFound);
    }

    void gridShrinkingBetweenSlices()
    {
        GridModel grid;
        grid.setCols(2);
        grid.setRows(20001);
        GridFind find(grid);
        find.start(FindPattern(u"x", &PinyinCache::shared()), {15000, 1}, FindDirection::Next, true);
        QCOMPARE(find.resume(QDeadlineTimer(0)), GridFind::State::Running);
        grid.setRows(11);
        grid.setTextMatrix(5, 1, QStringLiteral("x"));
        while (find.resume(QDeadlineTimer(0)) == GridFind::State::Running) {
        }
        QCOMPARE(find.state(), GridFind::State::Found);
        QCOMPARE(find.found(), (CellPos{5, 1}));
    }

    void sessionAnswersSmallListsAtOnce()
    {
        GridModel grid;
        fillContacts(grid);
        FindSession session(grid);
        QSignalSpy found(&session, &FindSession::found);
        QSignalSpy notFound(&session, &FindSession::notFound);
        session.begin(FindPattern(u"lm", &PinyinCache::shared()), {1, 1}, FindDirection::Next, false);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toInt(), 2);
        QCOMPARE(found.at(0).at(1).toInt(), 1);
        session.begin(FindPattern(u"qq", &PinyinCache::shared()), {1, 1}, FindDirection::Next, false);
        QCOMPARE(notFound.size(), 1);
        QVERIFY(!session.isRunning());
    }
};

QTEST_GUILESS_MAIN(tst_GridFind)
#include "tst_gridfind.moc"
