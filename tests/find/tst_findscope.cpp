#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "find/FilterController.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "platform/grid/FlexGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRect>
#include <QTest>
#include <QToolButton>

namespace {

// Five contacts, "acme" on a chessboard's black squares of columns 1..4;
// the fifth holds it nowhere.
//        1     2     3     4
//   1  acme   -    acme   -
//   2   -    acme   -    acme
//   3  acme   -    acme   -
//   4   -    acme   -    acme
//   5   -     -     -     -
QList<QStringList> chessboard()
{
    QList<QStringList> rows;
    for (int r = 1; r <= 5; ++r) {
        QStringList cells;
        for (int c = 1; c <= 4; ++c)
            cells << (r < 5 && (r + c) % 2 == 0 ? QStringLiteral("acme") : QStringLiteral("-"));
        rows << cells;
    }
    return rows;
}

} // namespace

// The find bar's scope choice as a user meets it: F3 and Shift+F3 keep to
// the current column or the selection (a block, whole rows) and wrap inside
// it, the block stays the place after a match leaves one cell selected, a
// block selected afresh is taken at the next find, and the filter still
// matches whole contacts.
class tst_FindScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void init()
    {
        m_fx.form().finder->closeFind();
        if (m_fx.form().filter->showAllAction()->isEnabled())
            m_fx.form().filter->showAll();
        bar().lineEdit()->clear();
        bar().scopeBox()->setCurrentIndex(FindScope::Everywhere);
        m_fx.setContacts(chessboard());
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    void keys_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QRect>("selection"); // (col, row) corners: the cursor first
        QTest::addColumn<QString>("script");
        QTest::addColumn<QPoint>("found"); // (col, row) of the cursor afterwards

        const int all = FindScope::Everywhere;
        const int column = FindScope::CurrentColumn;
        const int selection = FindScope::Selection;
        const QRect start(QPoint(1, 1), QPoint(1, 1));
        const QRect block(QPoint(2, 2), QPoint(3, 3));
        const QRect rows(QPoint(1, 3), QPoint(21, 4)); // the numbers 3 and 4 clicked
        QTest::newRow("全部: F3 along the row") << all << start << "C-F \"acme F3" << QPoint(3, 1);
        QTest::newRow("全部: Shift+F3 wraps to the last cell") << all << start << "C-F \"acme S-F3" << QPoint(4, 4);
        QTest::newRow("当前列: F3 down the column") << column << start << "C-F \"acme F3" << QPoint(1, 3);
        QTest::newRow("当前列: F3 wraps in the column") << column << start << "C-F \"acme F3 F3" << QPoint(1, 1);
        QTest::newRow("当前列: Shift+F3 wraps upwards") << column << start << "C-F \"acme S-F3" << QPoint(1, 3);
        QTest::newRow("当前列: Enter in the bar") << column << start << "C-F \"acme Enter" << QPoint(1, 3);
        QTest::newRow("当前列: F3 on the grid after Esc") << column << start << "C-F \"acme Esc F3" << QPoint(1, 3);
        QTest::newRow("当前列 from the number column: the first contact column")
            << column << QRect(QPoint(0, 1), QPoint(0, 1)) << "C-F \"acme F3" << QPoint(1, 3);
        QTest::newRow("block: typing finds its first cell") << selection << block << "C-F \"acme" << QPoint(2, 2);
        QTest::newRow("block: F3 to its other match") << selection << block << "C-F \"acme F3" << QPoint(3, 3);
        QTest::newRow("block: F3 wraps in the block, though one cell is selected")
            << selection << block << "C-F \"acme F3 F3" << QPoint(2, 2);
        QTest::newRow("block: Shift+F3 wraps in the block") << selection << block << "C-F \"acme S-F3" << QPoint(3, 3);
        QTest::newRow("whole rows: F3 through both") << selection << rows << "C-F \"acme F3 F3 F3" << QPoint(4, 4);
        QTest::newRow("whole rows: F3 wraps to the first of them")
            << selection << rows << "C-F \"acme F3 F3 F3 F3" << QPoint(1, 3);
        QTest::newRow("whole rows: Shift+F3 wraps to the last")
            << selection << rows << "C-F \"acme S-F3" << QPoint(4, 4);
    }

    void keys()
    {
        QFETCH(int, place);
        QFETCH(QRect, selection);
        QFETCH(QString, script);
        FlexGrid &grid = m_fx.grid();
        if (selection.left() == 1 && selection.right() == grid.Cols() - 1) {
            grid.selectWholeRows(selection.top(), false);
            grid.selectWholeRows(selection.bottom(), true);
        } else {
            grid.setRow(selection.top());
            grid.setCol(selection.left());
            grid.setRowSel(selection.bottom());
            grid.setColSel(selection.right());
        }
        bar().scopeBox()->setCurrentIndex(place);
        const QString failed = playKeyScript(grid, script);
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("could not play ") + failed));
        QTEST(QPoint(grid.Col(), grid.Row()), "found");
        QCOMPARE(bar().status(), QString());
    }

    void noMatchInTheScope()
    {
        m_fx.grid().setRow(1);
        m_fx.grid().setCol(1);
        m_fx.grid().setRowSel(1);
        m_fx.grid().setColSel(2);
        bar().scopeBox()->setCurrentIndex(FindScope::Selection);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"acme F3")).isEmpty());
        QCOMPARE(QPoint(m_fx.grid().Col(), m_fx.grid().Row()), QPoint(1, 1)); // the one match, found again
        m_fx.grid().setRow(5);
        m_fx.grid().setCol(1);
        m_fx.grid().setColSel(4);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("F3")).isEmpty());
        QCOMPARE(bar().status(), QStringLiteral("未找到"));
        QCOMPARE(m_fx.grid().Row(), 5);
    }

    // A block of several cells selected while the bar is open is the place
    // of the next find; a single cell clicked is not.
    void aNewBlockIsTaken()
    {
        FlexGrid &grid = m_fx.grid();
        bar().scopeBox()->setCurrentIndex(FindScope::Selection);
        grid.setRow(2);
        grid.setCol(2);
        grid.setRowSel(3);
        grid.setColSel(3);
        QVERIFY(playKeyScript(grid, QStringLiteral("C-F \"acme")).isEmpty());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(2, 2));
        grid.setRow(3);
        grid.setCol(1);
        grid.setRowSel(4);
        grid.setColSel(2);
        QVERIFY(playKeyScript(grid, QStringLiteral("F3")).isEmpty());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(2, 4));
        QVERIFY(playKeyScript(grid, QStringLiteral("F3")).isEmpty());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(1, 3));
        QVERIFY(playKeyScript(grid, QStringLiteral("click(1,3) F3")).isEmpty());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(1, 3)); // from above the block into it
        // Closed and opened again, the bar takes what is selected then.
        QVERIFY(playKeyScript(grid, QStringLiteral("C-F Esc click(2,2) C-F Enter")).isEmpty());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(2, 2));
        QCOMPARE(bar().status(), QString());
    }

    // The scope choice is part of the bar for find alone.
    void theChoiceShowsWithFind()
    {
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F")).isEmpty());
        QComboBox *scope = bar().findChild<QComboBox *>(QStringLiteral("findScope"));
        QVERIFY(scope);
        QVERIFY(scope->isVisible());
        QCOMPARE(scope, bar().scopeBox());
        QCOMPARE(scope->count(), 3);
        QCOMPARE(scope->itemText(FindScope::Everywhere), QStringLiteral("全部"));
        QCOMPARE(scope->itemText(FindScope::CurrentColumn), QStringLiteral("当前列"));
        QCOMPARE(scope->itemText(FindScope::Selection), QStringLiteral("选定区域"));
    }

    // The filter shows every contact holding the text anywhere, whatever
    // the choice says.
    void filterMatchesWholeContacts_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("全部") << int(FindScope::Everywhere);
        QTest::newRow("当前列") << int(FindScope::CurrentColumn);
        QTest::newRow("选定区域") << int(FindScope::Selection);
    }

    void filterMatchesWholeContacts()
    {
        QFETCH(int, place);
        bar().scopeBox()->setCurrentIndex(place);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"acme")).isEmpty());
        m_fx.form().filter->findBarToggle()->click();
        QCOMPARE(m_fx.form().filter->statusText(), QStringLiteral("显示 4 / 5 个联系人"));
    }

private:
    FindBar &bar() { return m_fx.form().finder->bar(); }

    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FindScope)
#include "tst_findscope.moc"
