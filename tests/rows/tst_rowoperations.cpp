#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QTest>

namespace {

QList<QStringList> contacts(int n)
{
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QStringLiteral("n%1").arg(i), QStringLiteral("g%1").arg(i)};
    return rows;
}

QStringList numbered(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QString::number(i);
    return list;
}

const QString kError1 = QStringLiteral("该程序遇到了非法操作，错误已被排除。");

} // namespace

// Adding, copying and deleting contacts with the buttons.
class tst_RowOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void add_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::newRow("on 3 contacts") << 3;
        QTest::newRow("on an empty list") << 0;
    }

    void add()
    {
        QFETCH(int, contacts);
        m_fx.setContacts(::contacts(contacts));
        m_fx.form().Command1[frmMain::AddButton]->click();
        m_fx.settle();
        FlexGrid &grid = m_fx.grid();
        QCOMPARE(grid.Rows(), contacts + 2);
        QCOMPARE(m_fx.numbers(), numbered(contacts + 1));
        QCOMPARE(m_fx.contact(contacts + 1), QStringList());
        QCOMPARE(grid.Row(), contacts + 1);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(grid.RowSel(), grid.Row());
        QCOMPARE(grid.ColSel(), 1);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), QStringLiteral("行%1/%1 列1/21").arg(contacts + 1));
    }

    // No limit at 32 767 rows: a list of a million contacts grows as any.
    void addAndCopyAtAMillionRows()
    {
        m_fx.setContacts(contacts(1));
        FlexGrid &grid = m_fx.grid();
        grid.setRows(1'000'001);
        grid.setTextMatrix(1'000'000, 0, QStringLiteral("1000000"));
        grid.setTextMatrix(1'000'000, 1, QStringLiteral("last"));
        grid.setRow(1'000'000);
        m_fx.form().Command1[frmMain::CopyButton]->click();
        m_fx.settle();
        QCOMPARE(grid.Rows(), 1'000'002);
        QCOMPARE(grid.TextMatrix(1'000'001, 0), QStringLiteral("1000001"));
        QCOMPARE(grid.TextMatrix(1'000'001, 1), QStringLiteral("last"));
        m_fx.form().Command1[frmMain::AddButton]->click();
        m_fx.settle();
        QCOMPARE(grid.Rows(), 1'000'003);
        QCOMPARE(grid.TextMatrix(1'000'002, 0), QStringLiteral("1000002"));
        QCOMPARE(grid.Row(), 1'000'002);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), QStringLiteral("行1000002/1000002 列1/21"));
    }

    void copy()
    {
        m_fx.setContacts(contacts(5));
        FlexGrid &grid = m_fx.grid();
        grid.setTextMatrix(2, 5, QStringLiteral("tab\there\r\nand\nlines"));
        grid.setRow(2);
        grid.setCol(3);
        grid.setRowSel(4); // several rows selected: only the cursor row counts
        grid.setColSel(6);
        m_fx.form().Command1[frmMain::CopyButton]->click();
        m_fx.settle();
        QCOMPARE(grid.Rows(), 7);
        QCOMPARE(m_fx.contact(6), m_fx.contact(2));
        QCOMPARE(grid.TextMatrix(6, 5), QStringLiteral("tab\there\r\nand\nlines"));
        QCOMPARE(m_fx.contact(2).value(0), QStringLiteral("n2"));
        QCOMPARE(m_fx.numbers(), numbered(6));
        QCOMPARE(grid.Row(), 6);
        QCOMPARE(grid.Col(), 1);
    }

    void copyAndDeleteOnEmptyList_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("copy") << int(frmMain::CopyButton);
        QTest::newRow("delete") << int(frmMain::DeleteButton);
    }

    void copyAndDeleteOnEmptyList()
    {
        QFETCH(int, button);
        m_fx.setContacts({});
        m_fx.form().Command1[button]->click();
        m_fx.settle();
        QCOMPARE(m_fx.grid().Rows(), 1);
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, kError1);
        QCOMPARE(m_fx.runtime().boxes[0].title, QStringLiteral("Explorer"));
        QCOMPARE(m_fx.runtime().boxes[0].style, 4112);
    }

    void remove_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("firstCells"); // column 1 of every row afterwards
        QTest::addColumn<int>("cursorRow");
        QTest::newRow("row 3 of 5") << 5 << 3 << 6 << QStringList{"n1", "n2", "n4", "n5"} << 4;
        QTest::newRow("the last row") << 5 << 5 << 6 << QStringList{"n1", "n2", "n3", "n4"} << 4;
        QTest::newRow("the only row") << 1 << 1 << 6 << QStringList{} << 0;
        QTest::newRow("answered No") << 5 << 3 << 7 << QStringList{"n1", "n2", "n3", "n4", "n5"} << 3;
    }

    void remove()
    {
        QFETCH(int, contacts);
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(QStringList, firstCells);
        m_fx.setContacts(::contacts(contacts));
        FlexGrid &grid = m_fx.grid();
        grid.setRow(row);
        grid.setCol(answer == 7 ? 2 : 1);
        m_fx.runtime().answers = {answer};
        m_fx.form().Command1[frmMain::DeleteButton]->click();
        m_fx.settle();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("确实要删除行 %1 吗?").arg(row));
        QCOMPARE(m_fx.runtime().boxes[0].title, QStringLiteral("删除行"));
        QCOMPARE(m_fx.runtime().boxes[0].style, 36);
        QStringList cells;
        for (int r = 1; r < grid.Rows(); ++r)
            cells << grid.TextMatrix(r, 1);
        QCOMPARE(cells, firstCells);
        QCOMPARE(m_fx.numbers(), numbered(int(firstCells.size())));
        QTEST(grid.Row(), "cursorRow");
        QCOMPARE(grid.Col(), answer == 7 ? 2 : 1);
        QCOMPARE(grid.HighLight(), 1);
    }

    void deleteKeepsTabsAndLineBreaks()
    {
        m_fx.setContacts(contacts(3));
        FlexGrid &grid = m_fx.grid();
        grid.setTextMatrix(3, 2, QStringLiteral("a\tb\rc\nd"));
        grid.setRow(1);
        m_fx.runtime().answers = {6};
        m_fx.form().DeleteGridLine();
        QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("a\tb\rc\nd"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("n3"));
    }

    // A pending sort choice ends before the question, so the contact confirmed
    // is the one deleted and nothing is sorted.
    void deleteWhileSortChoicePending()
    {
        m_fx.setContacts({{QStringLiteral("c")}, {QStringLiteral("a")}, {QStringLiteral("b")}});
        FlexGrid &grid = m_fx.grid();
        grid.setRow(1);
        m_fx.form().Command1[frmMain::SortButton]->click();
        QCOMPARE(m_fx.form().SortPending, 1);
        m_fx.runtime().answers = {6};
        m_fx.form().Command1[frmMain::DeleteButton]->click();
        m_fx.settle();
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, QStringLiteral("确实要删除行 1 吗?"));
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("a"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("b"));
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.form().Command1[frmMain::SortButton]->Caption(), QStringLiteral("排序"));
    }

    // An open edit is written to its own contact before rows move, and an
    // edit of a deleted row goes with it.
    void openEditAcrossRowOperations_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("editRow");
        QTest::addColumn<QStringList>("firstCells");
        QTest::newRow("add") << int(frmMain::AddButton) << 2 << QStringList{"n1", "x", "n3", ""};
        QTest::newRow("copy") << int(frmMain::CopyButton) << 2 << QStringList{"n1", "x", "n3", "x"};
        QTest::newRow("delete of the edited row") << int(frmMain::DeleteButton) << 2 << QStringList{"n1", "n3"};
        QTest::newRow("delete of the last row") << int(frmMain::DeleteButton) << 3 << QStringList{"n1", "n2"};
    }

    void openEditAcrossRowOperations()
    {
        QFETCH(int, button);
        QFETCH(int, editRow);
        m_fx.setContacts(contacts(3));
        m_fx.grid().setRow(editRow);
        const QString failure = playKeySteps(m_fx, {{"\"x", editRow, 1, "x"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_fx.runtime().answers = {6};
        m_fx.form().Command1_Click(button);
        m_fx.settle();
        QVERIFY(!m_fx.editor().Visible());
        QStringList cells;
        for (int r = 1; r < m_fx.grid().Rows(); ++r)
            cells << m_fx.grid().TextMatrix(r, 1);
        QTEST(cells, "firstCells");
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_RowOperations)
#include "tst_rowoperations.moc"
