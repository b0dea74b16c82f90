#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QTest>
#include "editing/ListHistory.h"

// A click on a contact column's header sorts all contacts by it; the next
// click on the same header sorts the other way.
class tst_HeaderSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("张伟"), QStringLiteral("b"), QStringLiteral("100")},
                          {QStringLiteral("李娜"), QStringLiteral("a"), QStringLiteral("9")},
                          {QStringLiteral("王芳"), QStringLiteral("b"), QStringLiteral("10")},
                          {QStringLiteral("陈静"), QStringLiteral("a"), QStringLiteral("abc")}});
        m_fx.form().history->reset();
    }

    void clicksSortBothWays_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QStringList>("names"); // column 1 afterwards
        QTest::addColumn<bool>("descending");
        QTest::newRow("numbers ascending") << "click(0,3)" << 3 << QStringList{"9", "10", "100", "abc"}
                                           << QStringList{"李娜", "王芳", "张伟", "陈静"} << false;
        QTest::newRow("numbers descending") << "click(0,3) click(0,3)" << 3 << QStringList{"abc", "100", "10", "9"}
                                            << QStringList{"陈静", "张伟", "王芳", "李娜"} << true;
        QTest::newRow("third click ascending again") << "click(0,3) click(0,3) click(0,3)" << 3
                                                     << QStringList{"9", "10", "100", "abc"}
                                                     << QStringList{"李娜", "王芳", "张伟", "陈静"} << false;
        QTest::newRow("names in pinyin order") << "click(0,1)" << 1 << QStringList{"陈静", "李娜", "王芳", "张伟"}
                                               << QStringList{"陈静", "李娜", "王芳", "张伟"} << false;
        // Equal keys keep their order both ways.
        QTest::newRow("equal keys ascending") << "click(0,2)" << 2 << QStringList{"a", "a", "b", "b"}
                                              << QStringList{"李娜", "陈静", "张伟", "王芳"} << false;
        QTest::newRow("equal keys descending") << "click(0,2) click(0,2)" << 2 << QStringList{"b", "b", "a", "a"}
                                               << QStringList{"张伟", "王芳", "李娜", "陈静"} << true;
        QTest::newRow("another header starts ascending") << "click(0,2) click(0,3)" << 3
                                                         << QStringList{"9", "10", "100", "abc"}
                                                         << QStringList{"李娜", "王芳", "张伟", "陈静"} << false;
    }

    void clicksSortBothWays()
    {
        QFETCH(QString, clicks);
        QFETCH(int, col);
        QFETCH(bool, descending);
        FlexGrid &grid = m_fx.grid();
        grid.setRow(2);
        grid.setCol(2);
        QVERIFY(playKeyScript(grid, clicks).isEmpty());
        QTEST(columnTexts(grid, col), "sorted");
        QTEST(columnTexts(grid, 1), "names");
        QCOMPARE(grid.sortIndicatorCol(), col);
        QCOMPARE(grid.sortIndicatorDescending(), descending);
        // The cursor stays where it was; the numbers move with their rows.
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 2);
        QStringList numbers = m_fx.numbers();
        numbers.sort();
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4"}));
        QCOMPARE(m_fx.form().history->stepCount(), clicks.count(QLatin1String("click")));
    }

    // Undo takes each sort back to the exact order before it, and the header
    // shows the direction it showed then.
    void undoRestoresOrderAndArrow()
    {
        FlexGrid &grid = m_fx.grid();
        const QStringList original = columnTexts(grid, 1);
        const QStringList originalNumbers = m_fx.numbers();
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,3)")).isEmpty());
        const QStringList ascending = columnTexts(grid, 1);
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,3)")).isEmpty());
        m_fx.form().mnUndo->trigger();
        QCOMPARE(columnTexts(grid, 1), ascending);
        QCOMPARE(grid.sortIndicatorCol(), 3);
        QVERIFY(!grid.sortIndicatorDescending());
        m_fx.form().mnUndo->trigger();
        QCOMPARE(columnTexts(grid, 1), original);
        QCOMPARE(m_fx.numbers(), originalNumbers);
        QCOMPARE(grid.sortIndicatorCol(), -1);
    }

    // The header of the sorted column is drawn with the direction.
    void headerShowsTheDirection()
    {
        FlexGrid &grid = m_fx.grid();
        auto header = [&] {
            const int height = int(grid.RowHeight(0) / grid.twipScale().y);
            return grid.viewport()->grab(QRect(0, 0, grid.viewport()->width(), height)).toImage();
        };
        const QImage plain = header();
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,3)")).isEmpty());
        const QImage up = header();
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,3)")).isEmpty());
        const QImage down = header();
        QVERIFY(up != plain);
        QVERIFY(down != plain);
        QVERIFY(up != down);
        QCOMPARE(header(), down);
    }

    // A click on the row-number column's header does nothing; one during a
    // column choice ends the choice and sorts by that header.
    void otherHeaderClicks()
    {
        FlexGrid &grid = m_fx.grid();
        const QStringList original = columnTexts(grid, 1);
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,0)")).isEmpty());
        QCOMPARE(columnTexts(grid, 1), original);
        QCOMPARE(m_fx.form().history->stepCount(), 0);

        m_fx.form().Command1[frmMain::SortButton]->click();
        QCOMPARE(m_fx.form().SortPending, 1);
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,1)")).isEmpty());
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.form().Command1[frmMain::SortButton]->Caption(), QStringLiteral("排序"));
        QCOMPARE(columnTexts(grid, 1), QStringList({"陈静", "李娜", "王芳", "张伟"}));
        QCOMPARE(m_fx.form().history->stepCount(), 1);
    }

    // Clicking a header while an edit is open commits it to its own contact
    // before the rows move.
    void headerClickCommitsAnOpenEdit()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(4);
        grid.setCol(2);
        QVERIFY(playKeyScript(grid, QStringLiteral("\"z")).isEmpty());
        QVERIFY(playKeyScript(grid, QStringLiteral("click(0,1)")).isEmpty());
        // 陈静 sorts first: the edit went into her row, now row 1.
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("陈静"));
        QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("z"));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_HeaderSort)
#include "tst_headersort.moc"
