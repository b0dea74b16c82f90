#include "tst_gridmodel_fixture.h"

#include "platform/grid/model/GridNavigation.h"

#include <QTest>

Q_DECLARE_METATYPE(CursorAction)

namespace {

// 10 contacts by 5 contact columns; the view shows 4 contact rows fully and a
// part of a fifth, and 3 contact columns fully.
constexpr int kViewWidth = 960 + 3 * 960 + 400;
constexpr int kViewHeight = 240 + 4 * 240 + 100;

void setUpGrid(GridModel &grid, int row, int col)
{
    grid.setCols(6);
    grid.setRows(11);
    grid.setViewportSize(kViewWidth, kViewHeight);
    grid.setRow(row);
    grid.setCol(col);
}

} // namespace

class tst_GridModelNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moveCursor_data();
    void moveCursor();
    void nothingMovesWithoutScrollableRows_data();
    void nothingMovesWithoutScrollableRows();
    void pageWithoutView();
    void scrollIntoView_data();
    void scrollIntoView();
};

void tst_GridModelNavigation::moveCursor_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<CursorAction>("action");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toCol");

    using A = CursorAction;
    QTest::newRow("Right (3,3)") << 3 << 3 << 1 << A::Right << 3 << 4;
    QTest::newRow("Right at last col") << 3 << 5 << 1 << A::Right << 3 << 5;
    QTest::newRow("Left (3,3)") << 3 << 3 << 1 << A::Left << 3 << 2;
    QTest::newRow("Left at col 1") << 3 << 1 << 1 << A::Left << 3 << 1;
    QTest::newRow("Down (3,3)") << 3 << 3 << 1 << A::Down << 4 << 3;
    QTest::newRow("Down at last row") << 10 << 2 << 7 << A::Down << 10 << 2;
    QTest::newRow("Up (3,3)") << 3 << 3 << 1 << A::Up << 2 << 3;
    QTest::newRow("Up at row 1") << 1 << 2 << 1 << A::Up << 1 << 2;
    QTest::newRow("PageDown (1,1)") << 1 << 1 << 1 << A::PageDown << 5 << 1;
    QTest::newRow("PageDown near the end") << 8 << 2 << 5 << A::PageDown << 10 << 2;
    QTest::newRow("PageDown at last row") << 10 << 2 << 7 << A::PageDown << 10 << 2;
    QTest::newRow("PageUp (9,2)") << 9 << 2 << 6 << A::PageUp << 5 << 2;
    QTest::newRow("PageUp near the top") << 3 << 2 << 1 << A::PageUp << 1 << 2;
    QTest::newRow("PageUp at row 1") << 1 << 4 << 1 << A::PageUp << 1 << 4;
    QTest::newRow("Home (3,4)") << 3 << 4 << 1 << A::Home << 3 << 1;
    QTest::newRow("Home at col 1") << 3 << 1 << 1 << A::Home << 3 << 1;
    QTest::newRow("End (3,2)") << 3 << 2 << 1 << A::End << 3 << 5;
    QTest::newRow("CtrlHome (7,4)") << 7 << 4 << 4 << A::CtrlHome << 1 << 1;
    QTest::newRow("CtrlEnd (2,2)") << 2 << 2 << 1 << A::CtrlEnd << 10 << 5;
    QTest::newRow("Right out of the number column") << 3 << 0 << 1 << A::Right << 3 << 1;
    QTest::newRow("Left in the number column") << 3 << 0 << 1 << A::Left << 3 << 0;
    QTest::newRow("Down out of the header row") << 0 << 2 << 1 << A::Down << 1 << 2;
    QTest::newRow("Up in the header row") << 0 << 2 << 1 << A::Up << 0 << 2;
}

void tst_GridModelNavigation::moveCursor()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, topRow);
    QFETCH(CursorAction, action);
    QFETCH(int, toRow);
    QFETCH(int, toCol);

    GridModel grid;
    setUpGrid(grid, row, col);
    grid.setTopRow(topRow);
    QCOMPARE(grid.TopRow(), topRow);

    QCOMPARE(::moveCursor(grid, action), (CellPos{toRow, toCol}));
}

void tst_GridModelNavigation::nothingMovesWithoutScrollableRows_data()
{
    QTest::addColumn<CursorAction>("action");
    using A = CursorAction;
    for (A a : {A::Left, A::Right, A::Up, A::Down, A::PageUp, A::PageDown, A::Home, A::End,
                A::CtrlHome, A::CtrlEnd})
        QTest::addRow("action %d", int(a)) << a;
}

void tst_GridModelNavigation::nothingMovesWithoutScrollableRows()
{
    QFETCH(CursorAction, action);
    GridModel grid;
    setUpGrid(grid, 4, 3);
    grid.setRows(1); // the cursor falls into the header row

    QCOMPARE(::moveCursor(grid, action), (CellPos{0, 3}));
}

void tst_GridModelNavigation::pageWithoutView()
{
    GridModel grid;
    setUpGrid(grid, 4, 3);
    grid.setViewportSize(0, 0);
    QCOMPARE(::moveCursor(grid, CursorAction::PageDown), (CellPos{5, 3}));
    QCOMPARE(::moveCursor(grid, CursorAction::PageUp), (CellPos{3, 3}));
}

void tst_GridModelNavigation::scrollIntoView_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("tallRow"); // row made taller than the view, 0 none
    QTest::addColumn<int>("toTopRow");
    QTest::addColumn<int>("toLeftCol");

    QTest::newRow("already in view") << 3 << 1 << 5 << 2 << 0 << 3 << 1;
    QTest::newRow("partly shown row below") << 3 << 1 << 7 << 2 << 0 << 4 << 1;
    QTest::newRow("far below") << 1 << 1 << 9 << 2 << 0 << 6 << 1;
    QTest::newRow("above") << 6 << 1 << 2 << 2 << 0 << 2 << 1;
    QTest::newRow("column to the right") << 1 << 1 << 1 << 5 << 0 << 1 << 3;
    QTest::newRow("column to the left") << 1 << 2 << 1 << 1 << 0 << 1 << 1;
    QTest::newRow("both") << 1 << 1 << 10 << 5 << 0 << 7 << 3;
    QTest::newRow("taller than the view shows its top") << 1 << 1 << 6 << 1 << 6 << 6 << 1;
    QTest::newRow("fixed row does not scroll") << 4 << 1 << 0 << 1 << 0 << 4 << 1;
}

void tst_GridModelNavigation::scrollIntoView()
{
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, tallRow);

    RecordingGrid grid;
    setUpGrid(grid, row, col);
    if (tallRow)
        grid.setRowHeight(tallRow, 5000);
    grid.setTopRow(topRow);
    grid.setLeftCol(leftCol);
    grid.resetCounts();

    grid.scrollCurrentCellIntoView();

    QTEST(grid.TopRow(), "toTopRow");
    QTEST(grid.LeftCol(), "toLeftCol");
    QCOMPARE(grid.geometryChanges > 0, grid.TopRow() != topRow || grid.LeftCol() != leftCol);
    QCOMPARE(grid.cellChanges, 0);
}

QTEST_APPLESS_MAIN(tst_GridModelNavigation)
#include "tst_gridmodel_navigation.moc"
