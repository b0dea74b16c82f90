#include "tst_gridmodel_fixture.h"

#include "platform/core/ProgramError.h"

#include <QTest>

#include <functional>

using GridAction = std::function<void(RecordingGrid &)>;
Q_DECLARE_METATYPE(GridAction)

class tst_GridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void currentCellChanged_data();
    void currentCellChanged();
    void currentCellChangedNests();
    void hookKinds_data();
    void hookKinds();
    void shrinkRowsUnderCursor_data();
    void shrinkRowsUnderCursor();
    void errors_data();
    void errors();
    void removeFromEmptyListThrows();
    void topRowLimits_data();
    void topRowLimits();
    void clipRoundTrip_data();
    void clipRoundTrip();
    void clipSpread_data();
    void clipSpread();
    void clipWithFixedColumnSelected();
    void addItem_data();
    void addItem();
    void removeRowKeepingFixedCols_data();
    void removeRowKeepingFixedCols();
    void removeRowMovesCursorOffRemovedRow();
    void appendCopyOfRow();
    void appendPackedRows();
    void controlCharactersSurvive();
    void removedTextsDoNotReturn_data();
    void removedTextsDoNotReturn();
    void rowHeightsStayAtPositions();
};

void tst_GridModel::defaults()
{
    GridModel grid;
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.Cols(), 2);
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Col(), 1);
    QCOMPARE(grid.RowSel(), 1);
    QCOMPARE(grid.ColSel(), 1);
    QCOMPARE(grid.TopRow(), 1);
    QCOMPARE(grid.LeftCol(), 1);
    QCOMPARE(grid.HighLight(), 1);
    QCOMPARE(grid.AllowUserResizing(), 0);
    QCOMPARE(grid.ColWidth(0), 960);
    QCOMPARE(grid.RowHeight(1), 240);
    QCOMPARE(grid.TextMatrix(1, 1), QString());
}

// Start: 9 contacts, 6 columns, cursor (3,2), block to (6,4).
void tst_GridModel::currentCellChanged_data()
{
    QTest::addColumn<GridAction>("action");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("rowSel");
    QTest::addColumn<int>("colSel");

    auto row = [](int v) { return GridAction([v](RecordingGrid &g) { g.setRow(v); }); };
    auto col = [](int v) { return GridAction([v](RecordingGrid &g) { g.setCol(v); }); };

    QTest::newRow("Row to another row") << row(5) << 1 << 5 << 2 << 5 << 4;
    QTest::newRow("Row to the fixed row") << row(0) << 1 << 0 << 2 << 0 << 4;
    QTest::newRow("Row = Row collapses RowSel only") << row(3) << 0 << 3 << 2 << 3 << 4;
    QTest::newRow("Col to another col") << col(5) << 1 << 3 << 5 << 6 << 5;
    QTest::newRow("Col = Col collapses ColSel only") << col(2) << 0 << 3 << 2 << 6 << 2;
    QTest::newRow("RowSel alone")
            << GridAction([](RecordingGrid &g) { g.setRowSel(9); }) << 0 << 3 << 2 << 9 << 4;
    QTest::newRow("ColSel alone")
            << GridAction([](RecordingGrid &g) { g.setColSel(1); }) << 0 << 3 << 2 << 6 << 1;
    QTest::newRow("move keeping the anchor")
            << GridAction([](RecordingGrid &g) { g.setCurrentCell(7, 5, true); }) << 1 << 7 << 5
            << 6 << 4;
    QTest::newRow("move collapsing the selection")
            << GridAction([](RecordingGrid &g) { g.setCurrentCell(7, 5, false); }) << 1 << 7 << 5
            << 7 << 5;
    QTest::newRow("move onto the current cell")
            << GridAction([](RecordingGrid &g) { g.setCurrentCell(3, 2, false); }) << 0 << 3 << 2
            << 3 << 2;
    QTest::newRow("shrink Rows below the block")
            << GridAction([](RecordingGrid &g) { g.setRows(8); }) << 0 << 3 << 2 << 6 << 4;
    QTest::newRow("shrink Rows under the cursor")
            << GridAction([](RecordingGrid &g) { g.setRows(3); }) << 1 << 2 << 2 << 2 << 4;
    QTest::newRow("shrink Cols under the cursor")
            << GridAction([](RecordingGrid &g) { g.setCols(2); }) << 1 << 3 << 1 << 6 << 1;
    QTest::newRow("grow Rows")
            << GridAction([](RecordingGrid &g) { g.setRows(50); }) << 0 << 3 << 2 << 6 << 4;
    QTest::newRow("scroll")
            << GridAction([](RecordingGrid &g) { g.setTopRow(5); }) << 0 << 3 << 2 << 6 << 4;
    QTest::newRow("write the current cell")
            << GridAction([](RecordingGrid &g) { g.setText(QStringLiteral("x")); }) << 0 << 3 << 2
            << 6 << 4;
    QTest::newRow("sort the block")
            << GridAction([](RecordingGrid &g) { g.setSort(1); }) << 0 << 3 << 2 << 6 << 4;
    QTest::newRow("remove the cursor row")
            << GridAction([](RecordingGrid &g) { g.removeRowKeepingFixedCols(3); }) << 0 << 3 << 2
            << 6 << 4;
    QTest::newRow("AddItem")
            << GridAction([](RecordingGrid &g) { g.AddItem(QStringLiteral("10\tx")); }) << 0 << 3
            << 2 << 6 << 4;
}

void tst_GridModel::currentCellChanged()
{
    QFETCH(GridAction, action);
    QFETCH(int, events);

    RecordingGrid grid;
    grid.fill(9, 6);
    grid.setRow(3);
    grid.setCol(2);
    grid.setRowSel(6);
    grid.setColSel(4);
    grid.resetCounts();

    action(grid);

    QCOMPARE(grid.cellChanges, events);
    QTEST(grid.Row(), "row");
    QTEST(grid.Col(), "col");
    QTEST(grid.RowSel(), "rowSel");
    QTEST(grid.ColSel(), "colSel");
    // The handler already saw the final cell and selection.
    for (const RecordingGrid::Seen &s : grid.seen) {
        QCOMPARE(s.row, grid.Row());
        QCOMPARE(s.col, grid.Col());
        QCOMPARE(s.rowSel, grid.RowSel());
        QCOMPARE(s.colSel, grid.ColSel());
    }
}

void tst_GridModel::currentCellChangedNests()
{
    RecordingGrid grid;
    grid.fill(9, 6);
    grid.onCellChanged = [&grid] {
        if (grid.Col() != 1)
            grid.setCol(1);
    };

    grid.setCol(4);

    QCOMPARE(grid.cellChanges, 2);
    QCOMPARE(grid.seen.front().col, 4);
    QCOMPARE(grid.seen.back().col, 1);
    QCOMPARE(grid.Col(), 1);
    QCOMPARE(grid.ColSel(), 1);
}

void tst_GridModel::hookKinds_data()
{
    QTest::addColumn<GridAction>("action");
    QTest::addColumn<bool>("contents");
    QTest::addColumn<bool>("geometry");

    QTest::newRow("TextMatrix")
            << GridAction([](RecordingGrid &g) { g.setTextMatrix(2, 2, QStringLiteral("x")); })
            << true << false;
    QTest::newRow("same text again")
            << GridAction([](RecordingGrid &g) { g.setTextMatrix(2, 2, QStringLiteral("2:2")); })
            << false << false;
    QTest::newRow("RowSel") << GridAction([](RecordingGrid &g) { g.setRowSel(4); }) << true
                            << false;
    QTest::newRow("HighLight") << GridAction([](RecordingGrid &g) { g.setHighLight(0); }) << true
                               << false;
    QTest::newRow("Rows") << GridAction([](RecordingGrid &g) { g.setRows(20); }) << true << true;
    QTest::newRow("ColWidth") << GridAction([](RecordingGrid &g) { g.setColWidth(2, 500); })
                              << false << true;
    QTest::newRow("RowHeight") << GridAction([](RecordingGrid &g) { g.setRowHeight(2, 0); })
                               << false << true;
    QTest::newRow("TopRow") << GridAction([](RecordingGrid &g) { g.setTopRow(3); }) << false
                            << true;
    QTest::newRow("TopRow unchanged")
            << GridAction([](RecordingGrid &g) { g.setTopRow(1); }) << false << false;
}

void tst_GridModel::hookKinds()
{
    QFETCH(GridAction, action);
    RecordingGrid grid;
    grid.fill(9, 6);

    action(grid);

    QTEST(grid.contentChanges > 0, "contents");
    QTEST(grid.geometryChanges > 0, "geometry");
}

void tst_GridModel::shrinkRowsUnderCursor_data()
{
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<int>("newRows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("events");

    QTest::newRow("cursor on a removed row") << 8 << 5 << 4 << 4 << 1;
    QTest::newRow("cursor on the new last row") << 4 << 5 << 4 << 4 << 0;
    QTest::newRow("down to the header row") << 8 << 1 << 0 << 1 << 1;
}

void tst_GridModel::shrinkRowsUnderCursor()
{
    QFETCH(int, cursorRow);
    QFETCH(int, newRows);

    RecordingGrid grid;
    grid.fill(9, 4);
    grid.setRow(cursorRow);
    grid.setRowSel(9);
    grid.setTopRow(7);
    grid.resetCounts();

    grid.setRows(newRows);

    QCOMPARE(grid.Rows(), newRows);
    QTEST(grid.Row(), "row");
    QTEST(grid.TopRow(), "topRow");
    QTEST(grid.cellChanges, "events");
    QCOMPARE(grid.RowSel(), newRows - 1);
    QCOMPARE(grid.Col(), 1);
}

void tst_GridModel::errors_data()
{
    QTest::addColumn<GridAction>("action");
    QTest::addColumn<int>("code");

    const int row = ProgramError::InvalidRowValue;
    const int col = ProgramError::InvalidColValue;
    const int subscript = ProgramError::SubscriptOutOfRange;
    const int value = ProgramError::InvalidPropertyValue;

    // The grid has Rows 10, Cols 6.
    QTest::newRow("Row = Rows") << GridAction([](RecordingGrid &g) { g.setRow(10); }) << row;
    QTest::newRow("Row = -1") << GridAction([](RecordingGrid &g) { g.setRow(-1); }) << row;
    QTest::newRow("RowSel = Rows") << GridAction([](RecordingGrid &g) { g.setRowSel(10); }) << row;
    QTest::newRow("Col = Cols") << GridAction([](RecordingGrid &g) { g.setCol(6); }) << col;
    QTest::newRow("ColSel = -1") << GridAction([](RecordingGrid &g) { g.setColSel(-1); }) << col;
    QTest::newRow("current cell past the last column")
            << GridAction([](RecordingGrid &g) { g.setCurrentCell(2, 6, false); }) << col;
    QTest::newRow("TextMatrix row = Rows")
            << GridAction([](RecordingGrid &g) { g.TextMatrix(10, 1); }) << subscript;
    QTest::newRow("TextMatrix col = Cols")
            << GridAction([](RecordingGrid &g) { g.TextMatrix(1, 6); }) << subscript;
    QTest::newRow("set TextMatrix col -1")
            << GridAction([](RecordingGrid &g) { g.setTextMatrix(1, -1, QStringLiteral("x")); })
            << subscript;
    QTest::newRow("TopRow in the fixed row")
            << GridAction([](RecordingGrid &g) { g.setTopRow(0); }) << row;
    QTest::newRow("TopRow = Rows") << GridAction([](RecordingGrid &g) { g.setTopRow(10); }) << row;
    QTest::newRow("LeftCol in the fixed col")
            << GridAction([](RecordingGrid &g) { g.setLeftCol(0); }) << col;
    QTest::newRow("LeftCol = Cols") << GridAction([](RecordingGrid &g) { g.setLeftCol(6); }) << col;
    QTest::newRow("ColWidth(Cols)") << GridAction([](RecordingGrid &g) { g.ColWidth(6); })
                                    << subscript;
    QTest::newRow("set ColWidth(-1)")
            << GridAction([](RecordingGrid &g) { g.setColWidth(-1, 100); }) << subscript;
    QTest::newRow("negative width")
            << GridAction([](RecordingGrid &g) { g.setColWidth(1, -2); }) << value;
    QTest::newRow("RowHeight(Rows)") << GridAction([](RecordingGrid &g) { g.RowHeight(10); })
                                     << subscript;
    QTest::newRow("Rows below FixedRows")
            << GridAction([](RecordingGrid &g) { g.setRows(0); }) << value;
    QTest::newRow("FixedRows past Rows")
            << GridAction([](RecordingGrid &g) { g.setFixedRows(11); }) << value;
    QTest::newRow("HighLight 3") << GridAction([](RecordingGrid &g) { g.setHighLight(3); })
                                 << value;
    QTest::newRow("remove row past Rows")
            << GridAction([](RecordingGrid &g) { g.removeRowKeepingFixedCols(10); }) << row;
}

void tst_GridModel::removeFromEmptyListThrows()
{
    GridModel grid;
    grid.setRows(1);
    QVERIFY_THROWS_EXCEPTION(ProgramError, grid.removeRowKeepingFixedCols(0));
    QCOMPARE(grid.Rows(), 1);
}

void tst_GridModel::errors()
{
    QFETCH(GridAction, action);
    QFETCH(int, code);

    RecordingGrid grid;
    grid.fill(9, 6);
    grid.setRow(4);
    grid.setCol(3);
    grid.resetCounts();

    try {
        action(grid);
        QFAIL("no error raised");
    } catch (const ProgramError &e) {
        QCOMPARE(int(e.code()), code);
    }
    QCOMPARE(grid.Rows(), 10);
    QCOMPARE(grid.Cols(), 6);
    QCOMPARE(grid.Row(), 4);
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.cellChanges, 0);
    QCOMPARE(grid.contentChanges, 0);
    QCOMPARE(grid.geometryChanges, 0);
}

// 100 contacts of 240 twips under a 240-twip header.
void tst_GridModel::topRowLimits_data()
{
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("lastRowsHeight"); // rows 97..100, 0 = default
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("maxTopRow");

    const int tenRows = 240 + 10 * 240;
    QTest::newRow("inside the range") << tenRows << 0 << 50 << 50 << 91;
    QTest::newRow("last full page") << tenRows << 0 << 91 << 91 << 91;
    QTest::newRow("past the last full page") << tenRows << 0 << 99 << 91 << 91;
    QTest::newRow("half a row spare") << tenRows + 120 << 0 << 100 << 91 << 91;
    QTest::newRow("taller last rows") << tenRows << 480 << 100 << 95 << 95;
    QTest::newRow("last row taller than the view") << tenRows << 3000 << 100 << 100 << 100;
    QTest::newRow("no view yet") << 0 << 0 << 100 << 100 << 100;
    QTest::newRow("everything fits") << 100'000 << 0 << 60 << 1 << 1;
    QTest::newRow("hidden last rows fit anywhere") << tenRows << -2 << 100 << 87 << 87;
}

void tst_GridModel::topRowLimits()
{
    QFETCH(int, viewHeight);
    QFETCH(int, lastRowsHeight);
    QFETCH(int, request);

    GridModel grid;
    grid.setRows(101);
    if (lastRowsHeight != 0) {
        for (int r = 97; r <= 100; ++r)
            grid.setRowHeight(r, lastRowsHeight == -2 ? 0 : lastRowsHeight);
    }
    grid.setViewportSize(5000, viewHeight);
    grid.setTopRow(request);

    QTEST(grid.TopRow(), "topRow");
    QTEST(grid.maxTopRow(), "maxTopRow");
}

void tst_GridModel::clipRoundTrip_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("rowSel");
    QTest::addColumn<int>("colSel");
    QTest::addColumn<QString>("clip");

    QTest::newRow("one cell") << 2 << 3 << 2 << 3 << QStringLiteral("2:3");
    QTest::newRow("one row") << 4 << 1 << 4 << 3 << QStringLiteral("4:1\t4:2\t4:3");
    QTest::newRow("block") << 2 << 2 << 3 << 3 << QStringLiteral("2:2\t2:3\r3:2\t3:3");
    QTest::newRow("block from the bottom right")
            << 3 << 3 << 2 << 2 << QStringLiteral("2:2\t2:3\r3:2\t3:3");
    QTest::newRow("with the number column") << 1 << 0 << 2 << 1 << QStringLiteral("1\t1:1\r2\t2:1");
}

void tst_GridModel::clipRoundTrip()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, rowSel);
    QFETCH(int, colSel);
    QFETCH(QString, clip);

    RecordingGrid grid;
    grid.fill(5, 4);
    grid.setRow(row);
    grid.setCol(col);
    grid.setRowSel(rowSel);
    grid.setColSel(colSel);
    QCOMPARE(grid.Clip(), clip);

    // Back into an empty grid through the same block.
    RecordingGrid copy;
    copy.setCols(4);
    copy.setRows(6);
    copy.setRow(row);
    copy.setCol(col);
    copy.setRowSel(rowSel);
    copy.setColSel(colSel);
    copy.setClip(clip);
    QCOMPARE(copy.Clip(), clip);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool inBlock = r >= qMin(row, rowSel) && r <= qMax(row, rowSel)
                                 && c >= qMin(col, colSel) && c <= qMax(col, colSel);
            QCOMPARE(copy.TextMatrix(r, c), inBlock ? grid.TextMatrix(r, c) : QString());
        }
    }
}

// Spreading over the block (2,1)..(3,2) of a filled 5x4 grid.
void tst_GridModel::clipSpread_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("row2");
    QTest::addColumn<QStringList>("row3");

    const QStringList old2{"2:1", "2:2", "2:3"};
    const QStringList old3{"3:1", "3:2", "3:3"};
    QTest::newRow("exact") << QStringLiteral("a\tb\rc\td") << QStringList{"a", "b", "2:3"}
                           << QStringList{"c", "d", "3:3"};
    QTest::newRow("fewer cells") << QStringLiteral("a\rc") << QStringList{"a", "2:2", "2:3"}
                                 << QStringList{"c", "3:2", "3:3"};
    QTest::newRow("fewer rows") << QStringLiteral("a\tb") << QStringList{"a", "b", "2:3"} << old3;
    QTest::newRow("more cells and rows") << QStringLiteral("a\tb\tX\rc\td\tY\rZ")
                                         << QStringList{"a", "b", "2:3"}
                                         << QStringList{"c", "d", "3:3"};
    QTest::newRow("empty pieces") << QStringLiteral("\t\r\t") << QStringList{"", "", "2:3"}
                                  << QStringList{"", "", "3:3"};
    QTest::newRow("empty text") << QString() << QStringList{"", "2:2", "2:3"} << old3;
}

void tst_GridModel::clipSpread()
{
    QFETCH(QString, clip);

    RecordingGrid grid;
    grid.fill(5, 4);
    grid.setRow(3);
    grid.setCol(2);
    grid.setRowSel(2);
    grid.setColSel(1);
    grid.setClip(clip);

    QStringList row2, row3;
    for (int c = 1; c < 4; ++c) {
        row2 << grid.TextMatrix(2, c);
        row3 << grid.TextMatrix(3, c);
    }
    QTEST(row2, "row2");
    QTEST(row3, "row3");
    QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("2"));
    QCOMPARE(grid.TextMatrix(4, 1), QStringLiteral("4:1"));
}

// The Save command's way to the whole grid: FixedCols 0, select, Clip,
// FixedCols 1.
void tst_GridModel::clipWithFixedColumnSelected()
{
    RecordingGrid grid;
    grid.fill(2, 3);
    grid.setFixedCols(0);
    grid.setRow(1);
    grid.setCol(0);
    grid.setRowSel(2);
    grid.setColSel(2);
    QCOMPARE(grid.Clip(), QStringLiteral("1\t1:1\t1:2\r2\t2:1\t2:2"));
    grid.setFixedCols(1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.LeftCol(), 1);
    QCOMPARE(grid.Clip(), QStringLiteral("1\t1:1\t1:2\r2\t2:1\t2:2"));
}

void tst_GridModel::addItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("all fields") << QStringLiteral("7\ta\tb\tc") << QStringList{"7", "a", "b", "c"};
    QTest::newRow("too many fields")
            << QStringLiteral("7\ta\tb\tc\td\te") << QStringList{"7", "a", "b", "c"};
    QTest::newRow("too few fields") << QStringLiteral("7\ta") << QStringList{"7", "a", "", ""};
    QTest::newRow("number only") << QStringLiteral("7") << QStringList{"7", "", "", ""};
    QTest::newRow("empty") << QString() << QStringList{"", "", "", ""};
    QTest::newRow("empty fields kept in place")
            << QStringLiteral("\t\tb\t") << QStringList{"", "", "b", ""};
    QTest::newRow("spaces and CR kept") << QStringLiteral("7\t a \tx\ry")
                                        << QStringList{"7", " a ", "x\ry", ""};
}

void tst_GridModel::addItem()
{
    QFETCH(QString, item);
    QFETCH(QStringList, cells);

    RecordingGrid grid;
    grid.fill(2, 4);
    grid.AddItem(item);

    QCOMPARE(grid.Rows(), 4);
    QStringList got;
    for (int c = 0; c < 4; ++c)
        got << grid.TextMatrix(3, c);
    QCOMPARE(got, cells);
    QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("2:1"));
}

void tst_GridModel::removeRowKeepingFixedCols_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("firstColumn");

    QTest::newRow("middle row") << 3 << QStringList{"1:1", "2:1", "4:1", "5:1"};
    QTest::newRow("first row") << 1 << QStringList{"2:1", "3:1", "4:1", "5:1"};
    QTest::newRow("last row") << 5 << QStringList{"1:1", "2:1", "3:1", "4:1"};
}

void tst_GridModel::removeRowKeepingFixedCols()
{
    QFETCH(int, removed);

    RecordingGrid grid;
    grid.fill(5, 4);
    grid.removeRowKeepingFixedCols(removed);

    QCOMPARE(grid.Rows(), 5);
    QCOMPARE(grid.column(0), (QStringList{"1", "2", "3", "4"}));
    QTEST(grid.column(1), "firstColumn");
    // Whole contacts moved, not single cells.
    for (int r = 1; r < grid.Rows(); ++r) {
        const QString origin = grid.TextMatrix(r, 1).section(u':', 0, 0);
        QCOMPARE(grid.TextMatrix(r, 3), origin + QStringLiteral(":3"));
    }
    QVERIFY(grid.contentChanges > 0);
}

void tst_GridModel::removeRowMovesCursorOffRemovedRow()
{
    RecordingGrid grid;
    grid.fill(5, 4);
    grid.setRow(5);
    grid.resetCounts();

    grid.removeRowKeepingFixedCols(5);

    QCOMPARE(grid.Row(), 4);
    QCOMPARE(grid.cellChanges, 1);
    QCOMPARE(grid.TextMatrix(4, 1), QStringLiteral("4:1"));
}

void tst_GridModel::appendCopyOfRow()
{
    RecordingGrid grid;
    grid.fill(5, 4);
    grid.appendCopyOfRow(2, {QStringLiteral("6")});

    QCOMPARE(grid.Rows(), 7);
    QCOMPARE(grid.TextMatrix(6, 0), QStringLiteral("6"));
    for (int c = 1; c < 4; ++c)
        QCOMPARE(grid.TextMatrix(6, c), grid.TextMatrix(2, c));

    // The copy is a row of its own.
    grid.setTextMatrix(6, 2, QStringLiteral("changed"));
    QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("2:2"));
    QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("2"));
}

void tst_GridModel::appendPackedRows()
{
    RecordingGrid grid;
    grid.setCols(3);
    grid.setRows(1);
    std::vector<PackedRow> bodies;
    PackedRowBuilder builder;
    for (const QStringList &fields : {QStringList{"a", "b"}, QStringList{"c"},
                                      QStringList{"d", "e", "dropped"}}) {
        for (const QString &field : fields)
            builder.append(field);
        bodies.push_back(builder.take());
    }
    grid.resetCounts();

    grid.appendPackedRows(std::move(bodies), 1);

    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(grid.column(0), (QStringList{"1", "2", "3"}));
    QCOMPARE(grid.column(1), (QStringList{"a", "c", "d"}));
    QCOMPARE(grid.column(2), (QStringList{"b", "", "e"}));
    QCOMPARE(grid.bodyRow(3).cellCount(), 2);
    QCOMPARE(grid.cellView(2, 1), QStringView(u"c"));
    QCOMPARE(grid.geometryChanges, 1);
}

void tst_GridModel::controlCharactersSurvive()
{
    const QString odd = QStringLiteral("a\tb\r\nc\rd");
    RecordingGrid grid;
    grid.fill(4, 4);
    grid.setTextMatrix(2, 2, odd);
    grid.setTextMatrix(2, 0, QStringLiteral("n\tn"));
    QCOMPARE(grid.TextMatrix(2, 2), odd);
    QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("2:1"));
    QCOMPARE(grid.TextMatrix(2, 3), QStringLiteral("2:3"));

    grid.appendCopyOfRow(2, {QStringLiteral("5")});
    QCOMPARE(grid.TextMatrix(5, 2), odd);

    grid.removeRowKeepingFixedCols(1);
    QCOMPARE(grid.TextMatrix(1, 2), odd);
    QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("n\tn"));

    grid.setCol(3);
    grid.setSort(1); // by column 3: the copy ("2:3") moves up behind its original
    QCOMPARE(grid.TextMatrix(1, 2), odd);
    QCOMPARE(grid.TextMatrix(2, 2), odd);
    QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("4"));
}

void tst_GridModel::removedTextsDoNotReturn_data()
{
    QTest::addColumn<bool>("columns");
    QTest::newRow("Rows") << false;
    QTest::newRow("Cols") << true;
}

void tst_GridModel::removedTextsDoNotReturn()
{
    QFETCH(bool, columns);

    RecordingGrid grid;
    grid.fill(3, 4);
    if (columns) {
        grid.setCols(2);
        grid.setCols(4);
    } else {
        grid.setRows(1);
        grid.setRows(4);
    }
    QCOMPARE(grid.TextMatrix(2, 3), QString());
    QCOMPARE(grid.TextMatrix(3, 3), QString());
    QCOMPARE(grid.TextMatrix(2, 1), columns ? QStringLiteral("2:1") : QString());
}

void tst_GridModel::rowHeightsStayAtPositions()
{
    RecordingGrid grid;
    grid.fill(5, 3);
    grid.setRowHeight(2, 600);
    grid.setRowHeight(5, 0);

    grid.removeRowKeepingFixedCols(1);
    QCOMPARE(grid.RowHeight(2), 600);
    QCOMPARE(grid.RowHeight(4), 240);
    grid.setRows(6);
    QCOMPARE(grid.RowHeight(5), 240); // the removed row took its height along

    grid.setCol(1);
    grid.setSort(1);
    QCOMPARE(grid.RowHeight(2), 600);
}

QTEST_APPLESS_MAIN(tst_GridModel)
#include "tst_gridmodel.moc"
