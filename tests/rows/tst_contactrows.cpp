#include "MainWindowFixture.h"

#include "editing/GridContextMenu.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactRowCommands.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "editing/ListHistory.h"
#include <QAction>

namespace {

// Five contacts whose names sort in another order than they stand.
const QStringList kNames{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e"),
                         QStringLiteral("d")};

QStringList numbered(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QString::number(i);
    return list;
}

// The slow look at the number column: every contact row's number is its
// position. The grid's own flag must agree with it after every step.
bool numbersArePositions(const FlexGrid &grid)
{
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, 0) != QString::number(r - grid.FixedRows() + 1))
            return false;
    }
    return true;
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// The number column after sorts, deletes, inserts and undo; inserting a
// contact; deleting the selected contacts; the grid's context menus.
class tst_ContactRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void init()
    {
        QList<QStringList> rows;
        for (const QString &name : kNames)
            rows << QStringList{name};
        m_fx.setContacts(rows);
        m_fx.form().history->reset();
        m_fx.grid().setSortIndicator(-1, false); // the next header click sorts ascending
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    void cleanup()
    {
        m_fx.form().gridMenu->cellMenu()->close();
        m_fx.form().gridMenu->headerMenu()->close();
    }

    // Each step: "sort" (by 姓(名), ascending, as a header click), "row N"
    // (the cursor to position N), "rows A-B" (whole rows selected), "delete"
    // (the 删除 button, answered Yes), "delete selected" (answered Yes),
    // "insert", "undo", "redo", "paste A|B" (the clipboard's rows A and B
    // pasted at the current cell), "col N" (the cursor to column N). After
    // every step the grid's knowledge that the numbers count the rows must
    // be what reading the number column gives.
    void numberColumn_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("names");   // column 1 afterwards
        QTest::addColumn<QStringList>("numbers"); // column 0 afterwards
        QTest::addColumn<QStringList>("prompts");

        const QStringList sorted{"a", "b", "c", "d", "e"};
        const QStringList sortedNumbers{"2", "3", "1", "5", "4"};
        QTest::newRow("a sort moves the numbers with their rows")
            << QStringList{"sort"} << sorted << sortedNumbers << QStringList{};
        QTest::newRow("delete after a sort names the number shown, then counts 1..n")
            << QStringList{"sort", "row 5"
                           , "delete"}
            << QStringList{"a", "b", "c", "d"} << numbered(4) << QStringList{"确实要删除行 4 吗?"};
        QTest::newRow("undo of that delete brings the numbers back")
            << QStringList{"sort", "row 5", "delete", "undo"} << sorted << sortedNumbers
            << QStringList{"确实要删除行 4 吗?"};
        QTest::newRow("redo counts again")
            << QStringList{"sort", "row 5", "delete", "undo", "redo"} << QStringList{"a", "b", "c", "d"} << numbered(4)
            << QStringList{"确实要删除行 4 吗?"};
        QTest::newRow("delete without a sort: the position")
            << QStringList{"row 3", "delete"} << QStringList{"c", "a", "e", "d"} << numbered(4)
            << QStringList{"确实要删除行 3 吗?"};
        QTest::newRow("insert after a sort counts 1..n")
            << QStringList{"sort", "row 2", "insert"} << QStringList{"a", "", "b", "c", "d", "e"} << numbered(6)
            << QStringList{};
        QTest::newRow("undo of the insert")
            << QStringList{"sort", "row 2", "insert", "undo"} << sorted << sortedNumbers << QStringList{};
        QTest::newRow("delete selected after a sort")
            << QStringList{"sort", "rows 2-4", "delete selected"} << QStringList{"a", "e"} << numbered(2)
            << QStringList{"确实要删除选中的 3 个联系人吗?"};
        QTest::newRow("undo of delete selected: one step")
            << QStringList{"sort", "rows 2-4", "delete selected", "undo"} << sorted << sortedNumbers
            << QStringList{"确实要删除选中的 3 个联系人吗?"};
        QTest::newRow("every contact selected and deleted")
            << QStringList{"rows 1-5", "delete selected"} << QStringList{} << QStringList{}
            << QStringList{"确实要删除选中的 5 个联系人吗?"};
        QTest::newRow("and back")
            << QStringList{"rows 1-5", "delete selected", "undo"} << kNames << numbered(5)
            << QStringList{"确实要删除选中的 5 个联系人吗?"};
        QTest::newRow("undo of a delete without a sort")
            << QStringList{"row 3", "delete", "undo"} << kNames << numbered(5) << QStringList{"确实要删除行 3 吗?"};
        QTest::newRow("delete after the sort was taken back")
            << QStringList{"sort", "undo", "row 2", "delete"} << QStringList{"c", "b", "e", "d"} << numbered(4)
            << QStringList{"确实要删除行 2 吗?"};
        QTest::newRow("delete, then the sort before it taken back")
            << QStringList{"sort", "row 5", "delete", "undo", "undo", "row 1", "delete"}
            << QStringList{"a", "b", "e", "d"} << numbered(4)
            << QStringList{"确实要删除行 4 吗?", "确实要删除行 1 吗?"};
        QTest::newRow("sort, undo, redo, delete")
            << QStringList{"sort", "undo", "redo", "row 1", "delete"} << QStringList{"b", "c", "d", "e"} << numbered(4)
            << QStringList{"确实要删除行 2 吗?"};
        QTest::newRow("a paste with the cursor in the number column lands in 姓(名)")
            << QStringList{"row 2", "col 0", "paste x", "row 4", "delete"} << QStringList{"c", "x", "b", "d"}
            << numbered(4) << QStringList{"确实要删除行 4 吗?"};
        QTest::newRow("a paste that adds rows after a sort")
            << QStringList{"sort", "row 5", "paste x|y|z"} << QStringList{"a", "b", "c", "d", "x", "y", "z"}
            << QStringList{"2", "3", "1", "5", "4", "6", "7"} << QStringList{};
        QTest::newRow("a paste that adds rows, then a delete")
            << QStringList{"row 5", "paste x|y", "row 1", "delete"} << QStringList{"a", "b", "e", "x", "y"}
            << numbered(5) << QStringList{"确实要删除行 1 吗?"};
        QTest::newRow("an added row, then a delete")
            << QStringList{"add", "row 2", "delete"} << QStringList{"c", "b", "e", "d", ""} << numbered(5)
            << QStringList{"确实要删除行 2 吗?"};
    }

    void numberColumn()
    {
        QFETCH(QStringList, steps);
        FlexGrid &grid = m_fx.grid();
        ContactRowCommands &rows = *m_fx.form().contactRows;
        for (const QString &step : steps) {
            if (step == QLatin1String("sort")) {
                m_fx.form().MSFlexGrid1_HeaderClick(1);
            } else if (step.startsWith(QLatin1String("rows "))) {
                const QStringList range = step.mid(5).split(u'-');
                grid.selectWholeRows(range[0].toInt(), false);
                grid.selectWholeRows(range[1].toInt(), true);
            } else if (step.startsWith(QLatin1String("row "))) {
                grid.setRow(step.mid(4).toInt());
                grid.setCol(1);
            } else if (step.startsWith(QLatin1String("col "))) {
                grid.setCol(step.mid(4).toInt());
            } else if (step.startsWith(QLatin1String("paste "))) {
                QGuiApplication::clipboard()->setText(step.mid(6).replace(u'|', QStringLiteral("\r\n")));
                m_fx.form().mnPaste->trigger();
            } else if (step == QLatin1String("add")) {
                m_fx.form().AddGridLine();
            } else if (step == QLatin1String("delete")) {
                m_fx.runtime().answers << MsgBoxResult::Yes;
                m_fx.form().DeleteGridLine();
            } else if (step == QLatin1String("delete selected")) {
                m_fx.runtime().answers << MsgBoxResult::Yes;
                rows.deleteSelectedContacts();
            } else if (step == QLatin1String("insert")) {
                rows.insertContact();
            } else if (step == QLatin1String("undo")) {
                m_fx.form().mnUndo->trigger();
            } else if (step == QLatin1String("redo")) {
                m_fx.form().mnRedo->trigger();
            } else {
                QFAIL(qPrintable(step));
            }
            m_fx.settle();
            QVERIFY2(grid.rowNumbersInOrder() == numbersArePositions(grid),
                     qPrintable(QStringLiteral("after %1: the numbers %2, the grid says %3")
                                    .arg(step, m_fx.numbers().join(u' '),
                                         grid.rowNumbersInOrder() ? QStringLiteral("in order")
                                                                  : QStringLiteral("out of order"))));
        }
        QStringList names;
        for (int r = 1; r < grid.Rows(); ++r)
            names << grid.TextMatrix(r, 1);
        QTEST(names, "names");
        QTEST(m_fx.numbers(), "numbers");
        QStringList prompts;
        for (const auto &box : m_fx.runtime().boxes)
            prompts << box.prompt;
        QTEST(prompts, "prompts");
    }

    // A list opened after a sort counts its rows again, and a delete in it
    // needs no renumbering.
    void openCountsAfresh()
    {
        FlexGrid &grid = m_fx.grid();
        m_fx.form().MSFlexGrid1_HeaderClick(1);
        QVERIFY(!grid.rowNumbersInOrder());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("three.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const char *name : {"x", "y", "z"}) // our own CSV: 21 quoted fields
            file.write('"' + QByteArray(name) + '"' + QByteArray(",\"\"").repeated(20) + "\r\n");
        file.close();
        m_fx.runtime().answers << MsgBoxResult::No; // the sorted list is not saved
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        m_fx.settle();
        QCOMPARE(columnTexts(grid, 1), (QStringList{"x", "y", "z"}));
        QCOMPARE(m_fx.numbers(), numbered(3));
        QVERIFY(grid.rowNumbersInOrder());
        grid.setRow(2);
        m_fx.runtime().answers << MsgBoxResult::Yes;
        m_fx.form().DeleteGridLine();
        QCOMPARE(columnTexts(grid, 1), (QStringList{"x", "z"}));
        QCOMPARE(m_fx.numbers(), numbered(2));
        QVERIFY(grid.rowNumbersInOrder());
        m_fx.form().mnUndo->trigger();
        QCOMPARE(m_fx.numbers(), numbered(3));
        QVERIFY(grid.rowNumbersInOrder());
    }

    void insertByShortcut()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(3);
        grid.setCol(4);
        const int steps = m_fx.form().history->stepCount();
        QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        m_fx.settle();
        QCOMPARE(grid.Rows(), 7);
        QCOMPARE(m_fx.contact(3), QStringList());
        QCOMPARE(m_fx.contact(4), QStringList{"b"});
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(1, 3));
        QCOMPARE(m_fx.form().history->stepCount(), steps + 1);
        QCOMPARE(m_fx.statusText(), QStringLiteral("行3/6 列1/21"));
    }

    void insertIntoAnEmptyList()
    {
        m_fx.setContacts({});
        m_fx.form().contactRows->insertContact();
        QCOMPARE(m_fx.grid().Rows(), 2);
        QCOMPARE(m_fx.numbers(), QStringList{"1"});
        QCOMPARE(m_fx.grid().Row(), 1);
    }

    void deleteSelectedAnsweredNo()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(2);
        grid.setCol(2);
        grid.setRowSel(4);
        grid.setColSel(3); // a block of cells counts its rows
        m_fx.runtime().answers << MsgBoxResult::No;
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, QStringLiteral("确实要删除选中的 3 个联系人吗?"));
        QCOMPARE(m_fx.runtime().boxes.value(0).style, int(MsgBoxStyle::YesNo | MsgBoxStyle::Question));
        QCOMPARE(grid.Rows(), 6);
        QCOMPARE(m_fx.form().history->stepCount(), 0);
    }

    // The 删除 button still deletes the cursor row alone.
    void deleteButtonKeepsToTheCursorRow()
    {
        FlexGrid &grid = m_fx.grid();
        grid.selectWholeRows(2, false);
        grid.selectWholeRows(4, true);
        m_fx.runtime().answers << MsgBoxResult::Yes;
        m_fx.form().DeleteGridLine();
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, QStringLiteral("确实要删除行 2 吗?"));
        QCOMPARE(grid.Rows(), 5);
        QCOMPARE(m_fx.contact(2), QStringList{"b"});
    }

    void cellMenu_data()
    {
        QTest::addColumn<QString>("action"); // objectName of the item chosen
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("插入联系人") << "mnInsertContact" << QStringList{"c", "a", "", "b", "e", "d"} << QStringList{};
        QTest::newRow("删除联系人") << "menuDeleteContacts" << QStringList{"c", "a", "e", "d"}
                                  << QStringList{"确实要删除选中的 1 个联系人吗?"};
        QTest::newRow("复制联系人") << "menuCopyContact" << QStringList{"c", "a", "b", "e", "d", "b"} << QStringList{};
        QTest::newRow("删除内容") << "mnClear" << QStringList{"c", "a", "", "e", "d"} << QStringList{};
    }

    void cellMenu()
    {
        QFETCH(QString, action);
        FlexGrid &grid = m_fx.grid();
        // A right click outside the selection makes the cell current first.
        QMenu *menu = m_fx.form().gridMenu->popUpAt(grid.cellRect(3, 1)->center());
        QVERIFY(menu);
        QCOMPARE(menu, m_fx.form().gridMenu->cellMenu());
        QCOMPARE(actionTexts(menu), QStringList({"剪切(&T)", "复制(&C)", "粘贴(&P)", "删除内容(&D)", "-",
                                                 "插入联系人(&G)", "删除联系人(&L)", "复制联系人(&O)"}));
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(1, 3));
        menu->findChild<QAction *>(action, Qt::FindDirectChildrenOnly);
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == action)
                chosen = a;
        QVERIFY(chosen);
        m_fx.runtime().answers << MsgBoxResult::Yes;
        menu->close();
        chosen->trigger();
        m_fx.settle();
        QStringList names;
        for (int r = 1; r < grid.Rows(); ++r)
            names << grid.TextMatrix(r, 1);
        QTEST(names, "names");
        QStringList prompts;
        for (const auto &box : m_fx.runtime().boxes)
            prompts << box.prompt;
        QTEST(prompts, "prompts");
    }

    // Inside the selection a right click keeps it, so the menu acts on all of it.
    void cellMenuKeepsTheSelection()
    {
        FlexGrid &grid = m_fx.grid();
        grid.selectWholeRows(2, false);
        grid.selectWholeRows(4, true);
        QVERIFY(m_fx.form().gridMenu->popUpAt(grid.cellRect(3, 2)->center()));
        QCOMPARE(grid.RowSel(), 4);
        QCOMPARE(m_fx.form().contactRows->selectedRows(), (std::vector<int>{2, 3, 4}));
    }

    void headerMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("升序") << "menuSortAscending" << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("降序") << "menuSortDescending" << QStringList{"e", "d", "c", "b", "a"};
    }

    void headerMenu()
    {
        QFETCH(QString, action);
        FlexGrid &grid = m_fx.grid();
        QMenu *menu = m_fx.form().gridMenu->popUpAt(grid.cellRect(0, 1)->center());
        QCOMPARE(menu, m_fx.form().gridMenu->headerMenu());
        QCOMPARE(actionTexts(menu), QStringList({"升序(&A)", "降序(&D)", "-", "调整列宽(&W)"}));
        QCOMPARE(m_fx.form().gridMenu->headerColumn(), 1);
        menu->close();
        for (QAction *a : menu->actions())
            if (a->objectName() == action)
                a->trigger();
        QStringList names;
        for (int r = 1; r < grid.Rows(); ++r)
            names << grid.TextMatrix(r, 1);
        QTEST(names, "names");
        // One step of the history, as a header click.
        m_fx.form().mnUndo->trigger();
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("c"));
    }

    void headerMenuFitsTheColumn()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setTextMatrix(2, 4, QStringLiteral("一个很长很长很长很长的单位名称有限公司"));
        const int before = grid.ColWidth(4);
        QMenu *menu = m_fx.form().gridMenu->popUpAt(grid.cellRect(0, 4)->center());
        QVERIFY(menu);
        menu->close();
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("menuFitColumn"))
                a->trigger();
        QVERIFY(grid.ColWidth(4) > before);
        QVERIFY(grid.clippedTextAt(grid.cellRect(2, 4)->center()).isEmpty());
    }

    // A real right click reaches the menu through the grid's own event.
    void rightClickShowsTheMenu()
    {
        FlexGrid &grid = m_fx.grid();
        const QPoint at = grid.cellRect(2, 3)->center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid.viewport(), &event);
        QTRY_VERIFY(m_fx.form().gridMenu->cellMenu()->isVisible());
        QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(3, 2));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_ContactRows)
#include "tst_contactrows.moc"
