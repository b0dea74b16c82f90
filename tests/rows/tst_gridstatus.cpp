#include "MainWindowFixture.h"

#include "platform/grid/FlexGrid.h"

#include <QTest>

// The one-slot position snapshot and the selection reset.
class tst_GridStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.form().setClientSize(10080, 6450); // narrow enough to scroll sideways
        QList<QStringList> rows;
        for (int i = 1; i <= 60; ++i)
            rows << QStringList{QString::number(i)};
        m_fx.setContacts(rows);
    }

    void restoreInUnchangedGrid()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(7);
        grid.setCol(3);
        grid.setTopRow(5);
        grid.setLeftCol(2);
        m_fx.form().GridStatusSave();
        grid.setRow(30);
        grid.setCol(9);
        grid.setRowSel(40);
        grid.setColSel(12);
        grid.setTopRow(25);
        grid.setLeftCol(6);
        m_fx.form().GridStatusRestore();
        QCOMPARE(grid.Row(), 7);
        QCOMPARE(grid.Col(), 3);
        QCOMPARE(grid.TopRow(), 5);
        QCOMPARE(grid.LeftCol(), 2);
        QCOMPARE(grid.RowSel(), 7);
        QCOMPARE(grid.ColSel(), 3);
    }

    void restoreAfterRowsWereRemoved()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(9);
        grid.setCol(4);
        grid.setTopRow(8);
        m_fx.form().GridStatusSave();
        grid.setRows(6);
        m_fx.form().GridStatusRestore();
        QCOMPARE(grid.Row(), 5);
        QCOMPARE(grid.Col(), 4);
    }

    void unSelectCollapsesTheSelection_data()
    {
        QTest::addColumn<int>("col");
        QTest::newRow("column 1") << 1;
        QTest::newRow("column 5") << 5;
        QTest::newRow("the last column") << 21;
    }

    void unSelectCollapsesTheSelection()
    {
        QFETCH(int, col);
        FlexGrid &grid = m_fx.grid();
        grid.setRow(3);
        grid.setCol(col);
        grid.setRowSel(6);
        grid.setColSel(col == 1 ? 4 : 2);
        m_fx.form().UnSelect();
        m_fx.settle();
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(grid.Col(), col);
        QCOMPARE(grid.RowSel(), 3);
        QCOMPARE(grid.ColSel(), col);
    }

    void unSelectOnHiddenGridDoesNothing()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(3);
        grid.setRowSel(6);
        grid.setVisible(false);
        m_fx.form().UnSelect();
        m_fx.settle();
        QCOMPARE(grid.RowSel(), 6);
        grid.setVisible(true);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_GridStatus)
#include "tst_gridstatus.moc"
