#include "editing/ListHistory.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactList.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Every cell of the grid, the row numbers included, and the sort arrow.
QStringList stateOf(const FlexGrid &grid)
{
    QStringList state;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.Cols(); ++c)
            row << grid.TextMatrix(r, c);
        state << row.join(QLatin1Char('|'));
    }
    state << QStringLiteral("sorted by %1%2").arg(grid.sortIndicatorCol()).arg(grid.sortIndicatorDescending() ? "v" : "^");
    return state;
}

PackedRow contactRow(const QStringList &cells)
{
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}

// A step of the list's own kind, as another feature would add one: it
// empties one cell.
class ClearCell : public ListStep
{
public:
    ClearCell(ContactList &list, int row, int col)
        : ListStep(list, QStringLiteral("清除")), m_row(row), m_col(col), m_text(list.grid().TextMatrix(row, col))
    {
    }

protected:
    void revert() override { m_list.grid().setTextMatrix(m_row, m_col, m_text); }
    void apply() override { m_list.grid().setTextMatrix(m_row, m_col, QString()); }

private:
    int m_row;
    int m_col;
    QString m_text;
};

} // namespace

// The history as other features use it: every way of making a step, taken
// back and made again, without the window.
class tst_ListHistory : public QObject
{
    Q_OBJECT

    using Change = std::function<void(ContactList &list, ListHistory &history)>;

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_grid = new FlexGrid(m_window.get(), TwipScale{15, 15});
        m_grid->setCols(4);
        m_grid->setRows(4);
        m_grid->setFixedRows(1);
        m_grid->setFixedCols(1);
        const QStringList names{"c", "a", "b"};
        for (int r = 1; r <= 3; ++r) {
            m_grid->setTextMatrix(r, 0, QString::number(r));
            m_grid->setTextMatrix(r, 1, names[r - 1]);
            m_grid->setTextMatrix(r, 2, QStringLiteral("x%1").arg(r));
        }
        m_positionsShown = 0;
        m_list = std::make_unique<ContactList>(*m_grid, [this] { ++m_positionsShown; });
        m_history = std::make_unique<ListHistory>(*m_list);
        m_grid->setRow(1);
        m_grid->setCol(1);
    }

    void cleanup()
    {
        m_history.reset();
        m_list.reset();
        m_window.reset();
    }

    void undoAndRedo_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("cursorAfterUndo"); // col, row
        QTest::newRow("a committed cell") << Change([](ContactList &, ListHistory &h) {
            h.commitCellText(2, 2, QStringLiteral("new"));
        }) << "编辑" << QPoint(2, 2);
        QTest::newRow("cells changed in any order") << Change([](ContactList &list, ListHistory &h) {
            auto change = h.beginRowsChange(QStringLiteral("替换"));
            for (int r : {3, 1, 3}) {
                change->touch(r);
                list.grid().setTextMatrix(r, 2, QStringLiteral("y"));
            }
            h.finishRowsChange(std::move(change));
        }) << "替换" << QPoint(1, 1);
        QTest::newRow("rows appended") << Change([](ContactList &, ListHistory &h) {
            std::vector<PackedRow> rows;
            rows.push_back(contactRow({"d", "x4"}));
            rows.push_back(contactRow({"e"}));
            h.appendRowsUndoable(std::move(rows), QStringLiteral("导入"));
        }) << "导入" << QPoint(1, 1);
        QTest::newRow("a row taken out") << Change([](ContactList &list, ListHistory &h) {
            FlexGrid &grid = list.grid();
            ShiftedRow removed{2, grid.bodyRow(2), grid.TextMatrix(3, 0)};
            grid.removeRowKeepingFixedCols(2);
            h.recordRowRemoval(std::move(removed), GridSpot::cell(2, 1), GridSpot::cell(2, 1));
        }) << "删除行" << QPoint(1, 2);
        QTest::newRow("two rows taken out") << Change([](ContactList &list, ListHistory &h) {
            FlexGrid &grid = list.grid();
            std::vector<ShiftedRow> removed;
            for (int row : {3, 1}) {
                removed.push_back({row, grid.bodyRow(row), grid.TextMatrix(grid.Rows() - 1, 0)});
                grid.removeRowKeepingFixedCols(row);
            }
            h.recordRowShift(QStringLiteral("删除行"), RowShift::Removal, std::move(removed), GridSpot::cell(1, 1),
                             GridSpot::cell(1, 1));
        }) << "删除行" << QPoint(1, 1);
        QTest::newRow("rows put in") << Change([](ContactList &list, ListHistory &h) {
            FlexGrid &grid = list.grid();
            std::vector<ShiftedRow> inserted;
            for (int row : {2, 4}) {
                const QString number = QString::number(grid.Rows());
                grid.insertRowKeepingFixedCols(row, contactRow({QStringLiteral("new %1").arg(row)}), number);
                inserted.push_back({row, grid.bodyRow(row), number});
            }
            h.recordRowShift(QStringLiteral("插入行"), RowShift::Insertion, std::move(inserted), GridSpot::cell(2, 1),
                             GridSpot::cell(2, 1));
        }) << "插入行" << QPoint(1, 2);
        QTest::newRow("a sort") << Change([](ContactList &, ListHistory &h) {
            h.sortRows(1, 3, 1, 1, true, QStringLiteral("排序"));
        }) << "排序" << QPoint(1, 1);
        QTest::newRow("a step of another feature") << Change([](ContactList &list, ListHistory &h) {
            auto step = std::make_unique<ClearCell>(list, 3, 1);
            list.grid().setTextMatrix(3, 1, QString());
            step->spotBefore = step->spotAfter = GridSpot::cell(3, 1);
            h.push(std::move(step));
        }) << "清除" << QPoint(1, 3);
    }

    void undoAndRedo()
    {
        QFETCH(Change, change);
        QFETCH(QPoint, cursorAfterUndo);
        const QStringList before = stateOf(*m_grid);
        QSignalSpy changed(m_history.get(), &ListHistory::listChanged);
        change(*m_list, *m_history);
        const QStringList after = stateOf(*m_grid);
        QVERIFY(after != before);
        QCOMPARE(m_history->stepCount(), 1);
        QTEST(m_history->undoText(), "name");
        QVERIFY(m_history->isModified());
        QCOMPARE(changed.size(), 1);

        const int shown = m_positionsShown;
        m_history->undo();
        QCOMPARE(stateOf(*m_grid), before);
        QCOMPARE(QPoint(m_grid->Col(), m_grid->Row()), cursorAfterUndo);
        QCOMPARE(m_positionsShown, shown + 1);
        QVERIFY(!m_history->isModified());
        m_history->redo();
        QCOMPARE(stateOf(*m_grid), after);
        QCOMPARE(m_positionsShown, shown + 2);
        QCOMPARE(changed.size(), 3);
    }

    // Steps that hold more than the history may keep: the oldest are
    // forgotten, their rows let go, undo stops where they begin, and the
    // history says how many went; the latest step always stays.
    void byteLimitForgetsTheOldestSteps()
    {
        const QString big(10000, u'长');
        m_history->setByteLimit(100000); // about two of these steps
        QSignalSpy forgotten(m_history.get(), &ListHistory::stepsForgotten);
        QSignalSpy canUndo(m_history.get(), &ListHistory::canUndoChanged);
        for (int i = 0; i < 5; ++i)
            m_history->commitCellText(1 + i % 3, 3, big + QString::number(i));
        QCOMPARE(m_history->stepCount(), 5);
        QVERIFY2(m_history->heldBytes() <= 100000, qPrintable(QString::number(m_history->heldBytes())));
        int went = 0;
        for (const QList<QVariant> &signal : forgotten)
            went += signal.at(0).toInt();
        QCOMPARE(went, 3);

        m_history->undo();
        m_history->undo();
        QCOMPARE(m_grid->TextMatrix(2, 3), big + QString::number(1)); // the third step stands
        QVERIFY(!m_history->canUndo());
        QCOMPARE(canUndo.last().at(0).toBool(), false);
        m_history->undo(); // nothing: that step was forgotten
        QCOMPARE(m_grid->TextMatrix(2, 3), big + QString::number(1));
        m_history->redo();
        m_history->redo();
        QCOMPARE(m_grid->TextMatrix(2, 3), big + QString::number(4));
        QCOMPARE(m_grid->TextMatrix(1, 3), big + QString::number(3));

        // One step larger than the limit alone is still kept.
        m_history->setByteLimit(10);
        m_history->commitCellText(1, 3, big);
        m_history->undo();
        QCOMPARE(m_grid->TextMatrix(1, 3), big + QString::number(3));
    }

private:
    std::unique_ptr<QWidget> m_window;
    FlexGrid *m_grid = nullptr;
    int m_positionsShown = 0;
    std::unique_ptr<ContactList> m_list;
    std::unique_ptr<ListHistory> m_history;
};

QTEST_MAIN(tst_ListHistory)
#include "tst_listhistory.moc"
