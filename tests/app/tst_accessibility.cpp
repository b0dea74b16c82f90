#include "MainWindowFixture.h"
#include "ReaderListening.h"

#include "contacts/ContactTools.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/ControlAccessible.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

QString withoutAmpersand(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

QStringList childNames(QAccessibleInterface *iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}

bool hasChildFor(QAccessibleInterface *parent, QObject *object)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->object() == object)
            return true;
    }
    return false;
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gridIsATable();
    void cellsAndHeaders_data();
    void cellsAndHeaders();
    void childrenAreEveryCellRowByRow();
    void focusFollowsTheCurrentCell();
    void selectionIsTheBlock();
    void countsChangeResetsTheTable();
    void editorNamedAfterItsColumnAndGoneWhenHidden();
    void statusBar();
    void buttonsAndMenuItemsByCaption();

private:
    QAccessibleInterface *table() { return QAccessible::queryAccessibleInterface(&m_window.grid()); }
    MainWindowFixture m_window;
};

void tst_Accessibility::initTestCase()
{
    QVERIFY(startListening());
    m_window.start();
}

void tst_Accessibility::cleanupTestCase()
{
    stopListening();
}

void tst_Accessibility::init()
{
    m_window.setContacts({{"张", "伟", "经理", "华信科技", "", "", "13800138000"},
                          {"李", "娜", "工程师", "", "", "", "13912345678"},
                          {"Smith", "John"}});
    heard.clear();
}

void tst_Accessibility::gridIsATable()
{
    QAccessibleInterface *iface = table();
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("联系人"));
    QAccessibleTableInterface *t = iface->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->columnCount(), 21);
    QCOMPARE(t->columnDescription(6), QStringLiteral("手机"));
    QCOMPARE(t->rowDescription(1), QStringLiteral("2"));
    QVERIFY(!t->cellAt(3, 0));
    QVERIFY(!t->cellAt(0, 21));
}

// A data cell by table index: its text, its role and its headers.
void tst_Accessibility::cellsAndHeaders_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("columnHeader");
    QTest::addColumn<QString>("rowHeader");
    QTest::newRow("first cell") << 0 << 0 << "张" << "姓(名)" << "1";
    QTest::newRow("mobile of row 2") << 1 << 6 << "13912345678" << "手机" << "2";
    QTest::newRow("empty cell") << 2 << 2 << "" << "职位" << "3";
    QTest::newRow("last column") << 2 << 20 << "" << "分类项" << "3";
}

void tst_Accessibility::cellsAndHeaders()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QAccessibleInterface *cell = table()->tableInterface()->cellAt(row, column);
    QVERIFY(cell);
    QVERIFY(cell->isValid());
    QCOMPARE(cell->role(), QAccessible::Cell);
    QTEST(cell->text(QAccessible::Name), "name");
    QCOMPARE(cell->parent(), table());

    QAccessibleTableCellInterface *c = cell->tableCellInterface();
    QVERIFY(c);
    QCOMPARE(c->rowIndex(), row);
    QCOMPARE(c->columnIndex(), column);
    QCOMPARE(c->table(), table());
    const QList<QAccessibleInterface *> columnHeaders = c->columnHeaderCells();
    const QList<QAccessibleInterface *> rowHeaders = c->rowHeaderCells();
    QCOMPARE(columnHeaders.size(), 1);
    QCOMPARE(rowHeaders.size(), 1);
    QCOMPARE(columnHeaders.first()->role(), QAccessible::ColumnHeader);
    QCOMPARE(rowHeaders.first()->role(), QAccessible::RowHeader);
    QTEST(columnHeaders.first()->text(QAccessible::Name), "columnHeader");
    QTEST(rowHeaders.first()->text(QAccessible::Name), "rowHeader");
    // The same position is the same interface, so a reader can compare them.
    QCOMPARE(table()->tableInterface()->cellAt(row, column), cell);
}

// Walked as a reader walks it: the header row first, then each row with its
// number first; every child finds itself again by index.
void tst_Accessibility::childrenAreEveryCellRowByRow()
{
    QAccessibleInterface *t = table();
    QCOMPARE(t->childCount(), 4 * 22);
    QStringList headerRow;
    for (int c = 0; c < 22; ++c) {
        QAccessibleInterface *child = t->child(c);
        QCOMPARE(child->role(), QAccessible::ColumnHeader);
        headerRow << child->text(QAccessible::Name);
    }
    QCOMPARE(headerRow.mid(1, 3), (QStringList{"姓(名)", "名(英文名)", "职位"}));
    for (int r = 1; r < 4; ++r) {
        QAccessibleInterface *number = t->child(r * 22);
        QCOMPARE(number->role(), QAccessible::RowHeader);
        QCOMPARE(number->text(QAccessible::Name), QString::number(r));
        QCOMPARE(t->child(r * 22 + 1)->role(), QAccessible::Cell);
    }
    QCOMPARE(t->child(2 * 22 + 7)->text(QAccessible::Name), QStringLiteral("13912345678"));
    for (int i : {0, 21, 22, 45, 87})
        QCOMPARE(t->indexOfChild(t->child(i)), i);
    QVERIFY(!t->child(88));

    // A cell in view answers its place on the screen, and is found there.
    QAccessibleInterface *cell = t->child(2 * 22 + 3);
    const QRect rect = cell->rect();
    QVERIFY(!rect.isEmpty());
    QCOMPARE(t->childAt(rect.center().x(), rect.center().y()), cell);
}

void tst_Accessibility::focusFollowsTheCurrentCell()
{
    FlexGrid &grid = m_window.grid();
    QVERIFY(grid.hasFocus());
    QAccessibleInterface *t = table();
    QCOMPARE(t->focusChild(), t->tableInterface()->cellAt(0, 0));
    QVERIFY(t->focusChild()->state().focused);

    grid.setRow(2);
    grid.setCol(7);
    QAccessibleInterface *focus = t->focusChild();
    QVERIFY(focus);
    QCOMPARE(focus->text(QAccessible::Name), QStringLiteral("13912345678"));
    QVERIFY(focus->state().focused);
    QVERIFY(!t->tableInterface()->cellAt(0, 0)->state().focused);

    QList<Heard> focusEvents;
    for (const Heard &h : std::as_const(heard)) {
        if (h.type == QAccessible::Focus)
            focusEvents << h;
    }
    QVERIFY(!focusEvents.isEmpty());
    QCOMPARE(focusEvents.last().role, QAccessible::Cell);
    QCOMPARE(focusEvents.last().name, QStringLiteral("13912345678"));

    // The arrow keys move it as well, and a reader hears of it.
    heard.clear();
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(t->focusChild()->text(QAccessible::Name), QStringLiteral("13800138000"));
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard &h) {
        return h.type == QAccessible::Focus && h.name == QStringLiteral("13800138000");
    }));
}

void tst_Accessibility::selectionIsTheBlock()
{
    FlexGrid &grid = m_window.grid();
    QAccessibleTableInterface *t = table()->tableInterface();
    QCOMPARE(t->selectedCellCount(), 1);
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(2);
    grid.setColSel(21);
    QCOMPARE(t->selectedCellCount(), 2 * 21);
    QCOMPARE(t->selectedRows(), (QList<int>{0, 1}));
    QVERIFY(t->isRowSelected(1));
    QVERIFY(!t->isRowSelected(2));
    QVERIFY(t->selectedColumns().isEmpty());
    QVERIFY(t->cellAt(1, 20)->state().selected);
    QVERIFY(!t->cellAt(2, 0)->state().selected);
}

void tst_Accessibility::countsChangeResetsTheTable()
{
    m_window.form().AddGridLine();
    m_window.settle();
    QCOMPARE(table()->tableInterface()->rowCount(), 4);
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard &h) {
        return h.type == QAccessible::TableModelChanged
            && h.modelChange == QAccessibleTableModelChangeEvent::ModelReset;
    }));
    // A cell asked for after the reset reads the grid as it is now.
    QCOMPARE(table()->tableInterface()->cellAt(3, 0)->text(QAccessible::Name), QString());
}

// While no cell is edited the editor is not there at all; opened on the
// 手机 column it is an editable text called 手机.
void tst_Accessibility::editorNamedAfterItsColumnAndGoneWhenHidden()
{
    TextBox &editor = m_window.editor();
    QAccessibleInterface *client = QAccessible::queryAccessibleInterface(m_window.form().clientArea());
    QVERIFY(client);
    QVERIFY(editor.isHidden());
    QVERIFY(!hasChildFor(client, &editor));
    QVERIFY(hasChildFor(client, &m_window.grid()));

    m_window.grid().setCol(7);
    QTest::keyClicks(&m_window.grid(), QStringLiteral("1"));
    m_window.settle();
    QVERIFY(editor.isVisible());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&editor);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("手机"));
    QVERIFY(iface->state().editable);
    QVERIFY(hasChildFor(client, &editor));
    QCOMPARE(client->child(client->indexOfChild(iface)), iface);

    QTest::keyClick(&editor, Qt::Key_Return);
    m_window.settle();
    QVERIFY(editor.isHidden());
    QVERIFY(!hasChildFor(client, &editor));
    QCOMPARE(client->indexOfChild(iface), -1);
}

void tst_Accessibility::statusBar()
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_window.form().StatusBar);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StatusBar);
    m_window.grid().setRow(2);
    QCOMPARE(iface->text(QAccessible::Name), m_window.statusText());
    QVERIFY(iface->text(QAccessible::Name).contains(QStringLiteral("行2/3")));
}

void tst_Accessibility::buttonsAndMenuItemsByCaption()
{
    const frmMain &form = m_window.form();
    QStringList buttons;
    for (CommandButton *button : form.Command1) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(iface->role(), QAccessible::Button);
        buttons << iface->text(QAccessible::Name);
    }
    QCOMPARE(buttons, (QStringList{"添加", "删除", "打开", "保存", "复制", "退出", "排序"}));

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form.menuBar());
    QStringList menus;
    for (QMenu *menu : {form.mnFile, form.mnEdit, form.contactTools->menu(), form.mnHelp})
        menus << withoutAmpersand(menu->title());
    QCOMPARE(childNames(bar), menus);

    for (QMenu *menu : {form.mnFile, form.mnEdit, form.contactTools->menu(), form.mnHelp}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        QStringList captions;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions)
            captions << withoutAmpersand(action->text());
        QCOMPARE(childNames(iface), captions);
        for (int i = 0; i < iface->childCount(); ++i)
            QCOMPARE(iface->child(i)->role(), actions[i]->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem);
    }
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
