#include "tst_gridmodel_fixture.h"

#include "platform/grid/model/GridNavigation.h"

#include <QTest>

namespace {

// Column 1 of the shown rows, top to bottom.
QStringList shownNames(const GridModel &grid)
{
    QStringList names;
    for (int r = grid.nextShownRow(grid.FixedRows()); r < grid.Rows(); r = grid.nextShownRow(r + 1))
        names << grid.TextMatrix(r, 1);
    return names;
}

std::vector<int> shownRows(const GridModel &grid)
{
    std::vector<int> rows;
    for (int r = grid.nextShownRow(grid.FixedRows()); r < grid.Rows(); r = grid.nextShownRow(r + 1))
        rows.push_back(r);
    return rows;
}

} // namespace

// The grid's row filter without a widget: which rows show, how the cursor
// and the view move over them, and the shown set kept with its contacts
// through every row operation.
class tst_GridRowFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_grid = std::make_unique<RecordingGrid>();
        m_grid->fill(10, 3); // rows 1..10, cell (r, 1) "r:1"
        m_grid->setDefaultRowHeight(300);
        m_grid->setViewportSize(3000, 300 * 4); // the header and three rows
        m_grid->setShownRows({2, 5, 6, 9});
    }

    void shownSet()
    {
        QVERIFY(m_grid->isRowFiltered());
        QCOMPARE(m_grid->shownRowCount(), 4);
        QVERIFY(m_grid->isRowShown(0)); // the header always
        QVERIFY(!m_grid->isRowShown(3));
        QCOMPARE(m_grid->RowHeight(3), 0);
        QCOMPARE(m_grid->RowHeight(5), 300);
        QCOMPARE(m_grid->nextShownRow(3), 5);
        QCOMPARE(m_grid->nextShownRow(10), 11);
        QCOMPARE(m_grid->previousShownRow(4), 2);
        QCOMPARE(m_grid->previousShownRow(1), 0);
        QCOMPARE(m_grid->scrollIndexOfRow(6), 3);
        QCOMPARE(m_grid->rowAtScrollIndex(4), 9);
        // The cursor left a hidden row for the next shown one.
        QCOMPARE(m_grid->Row(), 2);
        m_grid->showAllRows();
        QCOMPARE(m_grid->shownRowCount(), 10);
        QCOMPARE(m_grid->RowHeight(3), 300);
    }

    void navigation_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("to");
        QTest::newRow("down skips hidden rows") << 2 << int(CursorAction::Down) << 5;
        QTest::newRow("up skips hidden rows") << 9 << int(CursorAction::Up) << 6;
        QTest::newRow("down at the last shown") << 9 << int(CursorAction::Down) << 9;
        QTest::newRow("up at the first shown") << 2 << int(CursorAction::Up) << 2;
        QTest::newRow("page down: three shown rows") << 2 << int(CursorAction::PageDown) << 9;
        QTest::newRow("page up") << 9 << int(CursorAction::PageUp) << 2;
        QTest::newRow("Ctrl+End") << 2 << int(CursorAction::CtrlEnd) << 9;
        QTest::newRow("Ctrl+Home") << 9 << int(CursorAction::CtrlHome) << 2;
    }

    void navigation()
    {
        QFETCH(int, from);
        QFETCH(int, action);
        QFETCH(int, to);
        m_grid->setRow(from);
        QCOMPARE(moveCursor(*m_grid, CursorAction(action)).row, to);
    }

    void scrolling()
    {
        // Four shown rows, three fit: the view can start at the second.
        QCOMPARE(m_grid->maxTopRow(), 5);
        m_grid->setRow(9);
        m_grid->scrollCurrentCellIntoView();
        QCOMPARE(m_grid->TopRow(), 5);
        m_grid->setRow(2);
        m_grid->scrollCurrentCellIntoView();
        QCOMPARE(m_grid->TopRow(), 2);
    }

    void rowOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("rows added are shown") << "add" << QStringList{"2:1", "5:1", "6:1", "9:1", ""};
        QTest::newRow("rows dropped") << "shrink" << QStringList{"2:1", "5:1"};
        QTest::newRow("a hidden row removed") << "remove 3" << QStringList{"2:1", "5:1", "6:1", "9:1"};
        QTest::newRow("a shown row removed") << "remove 5" << QStringList{"2:1", "6:1", "9:1"};
        QTest::newRow("a set removed") << "remove set" << QStringList{"2:1", "9:1"};
        QTest::newRow("a row inserted") << "insert 5" << QStringList{"2:1", "new", "5:1", "6:1", "9:1"};
        QTest::newRow("a sort takes the set along") << "sort descending" << QStringList{"9:1", "6:1", "5:1", "2:1"};
        QTest::newRow("a copy is shown") << "copy 5" << QStringList{"2:1", "5:1", "6:1", "9:1", "5:1"};
    }

    void rowOperations()
    {
        QFETCH(QString, operation);
        GridModel &grid = *m_grid;
        if (operation == QLatin1String("add")) {
            grid.setRows(grid.Rows() + 1);
        } else if (operation == QLatin1String("shrink")) {
            grid.setRows(6);
        } else if (operation.startsWith(QLatin1String("remove set"))) {
            grid.removeRowsRenumbering({3, 5, 6});
        } else if (operation.startsWith(QLatin1String("remove "))) {
            grid.removeRowKeepingFixedCols(operation.mid(7).toInt());
        } else if (operation == QLatin1String("insert 5")) {
            PackedRowBuilder builder;
            builder.append(u"new");
            std::vector<std::pair<int, PackedRow>> rows;
            rows.emplace_back(5, builder.take());
            grid.insertRowsRenumbering(std::move(rows));
        } else if (operation == QLatin1String("sort descending")) {
            grid.sortRows(1, grid.Rows() - 1, 1, 1, true);
        } else if (operation == QLatin1String("copy 5")) {
            grid.appendCopyOfRow(5, {QStringLiteral("11")});
        }
        QTEST(shownNames(grid), "names");
    }

    // A sort's undo puts the rows back, and the shown set with them.
    void permutationBackAndForth()
    {
        const std::vector<int> order = m_grid->sortRows(1, 10, 1, 1, true);
        std::vector<int> inverse(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            inverse[size_t(order[i])] = int(i);
        m_grid->permuteRows(1, inverse);
        QCOMPARE(shownRows(*m_grid), (std::vector<int>{2, 5, 6, 9}));
    }

    // A million rows with three shown at the end: stepping over them visits
    // the shown rows only.
    void millionRowsFewShown()
    {
        RecordingGrid grid;
        grid.setCols(2);
        grid.setRows(1000001);
        grid.setViewportSize(3000, 3000);
        grid.setShownRows({999998, 999999, 1000000});
        QCOMPARE(grid.Row(), 999998);
        QCOMPARE(grid.TopRow(), 999998);
        QCOMPARE(grid.maxTopRow(), 999998);
        QCOMPARE(moveCursor(grid, CursorAction::Down).row, 999999);
        QCOMPARE(moveCursor(grid, CursorAction::CtrlHome).row, 999998);
    }

private:
    std::unique_ptr<RecordingGrid> m_grid;
};

QTEST_APPLESS_MAIN(tst_GridRowFilter)
#include "tst_gridrowfilter.moc"
