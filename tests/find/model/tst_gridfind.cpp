#include "find/model/FindSession.h"
#include "find/model/GridFind.h"
#include "find/model/PinyinCache.h"
#include "platform/grid/model/GridModel.h"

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
