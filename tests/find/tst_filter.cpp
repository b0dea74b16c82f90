#include "MainWindowFixture.h"

#include "files/format/ContactFile.h"
#include "files/format/ParallelRead.h"
#include "find/FilterController.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "find/model/RowFilter.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactRowCommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include "editing/ListHistory.h"
#include <QAction>

namespace {

// Five contacts: name, 单位 (column 4) and 分类项 (column 21).
QList<QStringList> contacts()
{
    auto contact = [](const QString &name, const QString &company, const QString &category) {
        QStringList cells(21);
        cells[0] = name;
        cells[3] = company;
        cells[20] = category;
        return cells;
    };
    return {contact("张伟", "华星公司", "客户"), contact("李娜", "远山公司", "朋友"),
            contact("王芳", "华星公司", "客户, 朋友"), contact("赵敏", "海川公司", ""),
            contact("刘洋", "华星分公司", "同事；客户")};
}

QStringList shownNames(const FlexGrid &grid)
{
    QStringList names;
    for (int r = grid.nextShownRow(1); r < grid.Rows(); r = grid.nextShownRow(r + 1))
        names << grid.TextMatrix(r, 1);
    return names;
}

QStringList shownNumbers(const FlexGrid &grid)
{
    QStringList numbers;
    for (int r = grid.nextShownRow(1); r < grid.Rows(); r = grid.nextShownRow(r + 1))
        numbers << grid.TextMatrix(r, 0);
    return numbers;
}

} // namespace

// Filtering the list by a text or a category: what shows, the status bar,
// the commands that act on the shown contacts only, and a save that still
// writes every contact.
class tst_Filter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void init()
    {
        m_fx.form().filter->showAll();
        m_fx.setContacts(contacts());
        m_fx.form().history->reset();
        m_fx.grid().setSortIndicator(-1, false);
        m_offered.clear();
        m_fx.form().filter->chooseFilter = [this](FilterChoice &choice, const QStringList &categories) {
            m_offered = categories;
            choice = m_choice;
            return true;
        };
    }

    void byTextAndCategory_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("a company") << int(FilterChoice::Text) << "华星" << QStringList{"张伟", "王芳", "刘洋"}
                                   << QStringList{"1", "3", "5"};
        QTest::newRow("by pinyin, as find") << int(FilterChoice::Text) << "lina" << QStringList{"李娜"}
                                            << QStringList{"2"};
        QTest::newRow("a category") << int(FilterChoice::Category) << "客户" << QStringList{"张伟", "王芳", "刘洋"}
                                    << QStringList{"1", "3", "5"};
        QTest::newRow("another category") << int(FilterChoice::Category) << "朋友" << QStringList{"李娜", "王芳"}
                                          << QStringList{"2", "3"};
    }

    void byTextAndCategory()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        m_choice = {FilterChoice::Kind(kind), value};
        m_fx.form().filter->filterAction()->trigger();
        FlexGrid &grid = m_fx.grid();
        QTEST(shownNames(grid), "names");
        QTEST(shownNumbers(grid), "numbers"); // their places in the whole list
        QCOMPARE(m_offered, QStringList({"客户", "朋友", "同事"}));
        QFETCH(QStringList, names);
        QVERIFY2(m_fx.statusText().endsWith(QStringLiteral("显示 %1 / 5 个联系人").arg(names.size())),
                 qPrintable(m_fx.statusText()));
        QVERIFY(m_fx.form().filter->showAllAction()->isEnabled());
        m_fx.form().filter->showAllAction()->trigger();
        QCOMPARE(shownNames(grid).size(), 5);
        QVERIFY(!m_fx.statusText().contains(QStringLiteral("显示")));
    }

    void nothingMatches()
    {
        m_choice = {FilterChoice::Text, QStringLiteral("没有这个人")};
        m_fx.form().filter->chooseAndFilter();
        QVERIFY(!m_fx.grid().isRowFiltered());
        QVERIFY(m_fx.statusText().contains(QStringLiteral("没有符合条件的联系人")));
    }

    void commandsActOnTheShownRows()
    {
        FlexGrid &grid = m_fx.grid();
        m_choice = {FilterChoice::Text, QStringLiteral("华星")};
        m_fx.form().filter->chooseAndFilter();
        // Down goes to the next shown contact.
        grid.setRow(1);
        grid.setCol(1);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 3);
        // A block over rows 1..5 copies the shown ones only.
        grid.setRow(1);
        grid.setRowSel(5);
        grid.setColSel(1);
        m_fx.form().mnCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("张伟\r\n王芳\r\n刘洋"));
        // Deleting the selected contacts takes the shown ones.
        m_fx.runtime().answers << MsgBoxResult::Yes;
        grid.setRow(1);
        grid.setRowSel(3);
        m_fx.form().contactRows->deleteSelectedContacts();
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, QStringLiteral("确实要删除选中的 2 个联系人吗?"));
        QCOMPARE(columnTexts(grid, 1), QStringList({"李娜", "赵敏", "刘洋"}));
        QCOMPARE(shownNames(grid), QStringList{"刘洋"});
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2", "3"}));
        // And undo brings them back, shown.
        m_fx.form().mnUndo->trigger();
        QCOMPARE(shownNames(grid), QStringList({"张伟", "王芳", "刘洋"}));
    }

    // A paste of several rows lands on the shown contacts, one after the
    // other; the hidden ones between keep their cells.
    void pasteSkipsHiddenRows()
    {
        FlexGrid &grid = m_fx.grid();
        m_choice = {FilterChoice::Text, QStringLiteral("华星")};
        m_fx.form().filter->chooseAndFilter();
        grid.setRow(1);
        grid.setCol(4);
        QGuiApplication::clipboard()->setText(QStringLiteral("甲\r\n乙\r\n丙"));
        m_fx.form().mnPaste->trigger();
        QCOMPARE(columnTexts(grid, 4), QStringList({"甲", "远山公司", "乙", "海川公司", "丙"}));
    }

    void clearSkipsHiddenRows()
    {
        FlexGrid &grid = m_fx.grid();
        m_choice = {FilterChoice::Category, QStringLiteral("朋友")};
        m_fx.form().filter->chooseAndFilter();
        grid.setRow(2);
        grid.setCol(4);
        grid.setRowSel(3);
        m_fx.form().mnClear->trigger();
        QCOMPARE(columnTexts(grid, 4), QStringList({"华星公司", "", "", "海川公司", "华星分公司"}));
    }

    void sortOrdersTheShownRows()
    {
        FlexGrid &grid = m_fx.grid();
        m_choice = {FilterChoice::Text, QStringLiteral("华星")};
        m_fx.form().filter->chooseAndFilter();
        m_fx.form().MSFlexGrid1_HeaderClick(1);
        QCOMPARE(shownNames(grid), QStringList({"刘洋", "王芳", "张伟"})); // pinyin order
        QCOMPARE(grid.Rows(), 6);
    }

    void saveWritesEveryContact()
    {
        m_choice = {FilterChoice::Text, QStringLiteral("华星")};
        m_fx.form().filter->chooseAndFilter();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.csv"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(readContactFile(path, FileKind::Csv, 21).size(), size_t(5));
        // The filter stays after the save.
        QCOMPARE(shownNames(m_fx.grid()).size(), 3);
    }

    // The find bar's 筛选 toggle filters by the bar's text and shows all again.
    void findBarToggle()
    {
        m_fx.form().finder->openFind();
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("远山"));
        QToolButton *toggle = m_fx.form().filter->findBarToggle();
        QVERIFY(toggle && toggle->isVisible());
        toggle->click();
        QVERIFY(toggle->isChecked());
        QCOMPARE(shownNames(m_fx.grid()), QStringList{"李娜"});
        toggle->click();
        QCOMPARE(shownNames(m_fx.grid()).size(), 5);
        // Nothing to show: the toggle stays up and the list as it was.
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("没有"));
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!m_fx.grid().isRowFiltered());
        // 显示全部联系人 releases it.
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("华星"));
        toggle->click();
        m_fx.form().filter->showAllAction()->trigger();
        QVERIFY(!toggle->isChecked());
        m_fx.form().finder->closeFind();
    }

    // Find passes over the contacts a filter hides.
    void findSkipsHiddenRows()
    {
        FlexGrid &grid = m_fx.grid();
        m_choice = {FilterChoice::Category, QStringLiteral("朋友")};
        m_fx.form().filter->chooseAndFilter(); // 李娜 (2) and 王芳 (3)
        grid.setRow(2);
        grid.setCol(1);
        m_fx.form().finder->openFind();
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("公司"));
        m_fx.form().finder->findNext();
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(4, 2));
        m_fx.form().finder->findNext();
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(4, 3));
        m_fx.form().finder->findNext();
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(4, 2)); // round, past 4 and 5 and 1
        m_fx.form().finder->closeFind();
    }

    void categoriesOfACell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("one") << "客户" << QStringList{"客户"};
        QTest::newRow("commas and spaces") << " 客户, 朋友 ," << QStringList{"客户", "朋友"};
        QTest::newRow("full-width and 、") << "同事；客户、家人，朋友" << QStringList{"同事", "客户", "家人", "朋友"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void categoriesOfACell()
    {
        QFETCH(QString, cell);
        QTEST(RowFilter::categoriesOf(cell), "categories");
    }

private:
    MainWindowFixture m_fx;
    FilterChoice m_choice;
    QStringList m_offered;
};

QTEST_MAIN(tst_Filter)
#include "tst_filter.moc"
