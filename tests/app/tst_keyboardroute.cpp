#include "MainWindowFixture.h"

#include "find/FindBar.h"
#include "find/FindController.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

struct Keys
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void press(Keys keys)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, keys.key, keys.modifiers);
    QCoreApplication::processEvents();
}

} // namespace
Q_DECLARE_METATYPE(Keys)

// Every command of the window without a mouse: the row commands and the
// sorts from the Edit menu's keys, and F6 between the panes.
class tst_KeyboardRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_fx.start();
    }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("b")}, {QStringLiteral("a")}, {QStringLiteral("c")}});
        m_fx.editor().setVisible(false);
        m_fx.form().finder->bar().hide();
        m_fx.grid().setRow(2);
        m_fx.grid().setCol(1);
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    void rowCommands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("column"); // column 1 afterwards
        const QList<int> none;
        const QList<int> yes{6};
        QTest::newRow("添加行 Ctrl+Insert") << "mnAddRow" << Keys{Qt::Key_Insert, Qt::ControlModifier} << none
                                         << QStringList{"b", "a", "c", ""};
        QTest::newRow("添加行 Ctrl++") << "mnAddRow" << Keys{Qt::Key_Plus, Qt::ControlModifier} << none
                                    << QStringList{"b", "a", "c", ""};
        QTest::newRow("删除行 Ctrl+Delete, Yes") << "mnDeleteRow" << Keys{Qt::Key_Delete, Qt::ControlModifier} << yes
                                            << QStringList{"b", "c"};
        QTest::newRow("删除行 Ctrl+-, Yes") << "mnDeleteRow" << Keys{Qt::Key_Minus, Qt::ControlModifier} << yes
                                       << QStringList{"b", "c"};
        QTest::newRow("删除行 Ctrl+Delete, No") << "mnDeleteRow" << Keys{Qt::Key_Delete, Qt::ControlModifier}
                                           << QList<int>{7} << QStringList{"b", "a", "c"};
        QTest::newRow("复制行 Ctrl+D") << "mnCopyRow" << Keys{Qt::Key_D, Qt::ControlModifier} << none
                                    << QStringList{"b", "a", "c", "a"};
        QTest::newRow("按当前列升序 Ctrl+Shift+Up") << "mnSortAscending"
                                           << Keys{Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier} << none
                                           << QStringList{"a", "b", "c"};
        QTest::newRow("按当前列降序 Ctrl+Shift+Down") << "mnSortDescending"
                                             << Keys{Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier} << none
                                             << QStringList{"c", "b", "a"};
    }

    // Each key runs its command as the button or the header click does,
    // names an item of the Edit menu, and leaves the focus on the grid.
    void rowCommands()
    {
        QFETCH(QString, item);
        QFETCH(Keys, keys);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, column);
        auto *action = m_fx.form().findChild<QAction *>(item);
        QVERIFY(action);
        QVERIFY(m_fx.form().mnEdit->actions().contains(action));
        QVERIFY(action->shortcuts().contains(QKeySequence(keys.key | keys.modifiers)));
        m_fx.runtime().answers = answers;
        press(keys);
        m_fx.settle();
        QCOMPARE(columnTexts(m_fx.grid(), 1), column);
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
    }

    // The sort by the current column commits an open edit to its own contact
    // first, as a header click does.
    void sortCommitsTheOpenEdit()
    {
        QTest::keyClicks(&m_fx.grid(), QStringLiteral("z"));
        QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
        press({Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier});
        QCOMPARE(columnTexts(m_fx.grid(), 1), QStringList({"b", "c", "z"}));
        QVERIFY(!m_fx.editor().Visible());
    }

    // 排序... (Ctrl+Alt+S) starts the column choice of the 排序 button; the
    // next cell picked sorts by its column.
    void sortChoiceFromTheKeyboard()
    {
        press({Qt::Key_S, Qt::ControlModifier | Qt::AltModifier});
        QCOMPARE(m_fx.form().SortPending, 1);
        QCOMPARE(m_fx.form().Command1[6]->Caption(), QStringLiteral("取消"));
        press({Qt::Key_Up, Qt::NoModifier});
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(columnTexts(m_fx.grid(), 1), QStringList({"a", "b", "c"}));
    }

    // In the open editor its own word deletion keeps its keys; the row keys
    // act as the buttons do, the edit going to its own contact first.
    void keysInTheOpenEditor()
    {
        QTest::keyClick(&m_fx.grid(), Qt::Key_Return);
        TextBox &editor = m_fx.editor();
        QCOMPARE(QApplication::focusWidget(), &editor);
        editor.setText(QStringLiteral("ab cd"));
        editor.setSelStart(0);
        press({Qt::Key_Delete, Qt::ControlModifier});
        QCOMPARE(editor.Text(), QStringLiteral("cd"));
        QCOMPARE(m_fx.grid().Rows(), 4);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(editor.Visible());
        press({Qt::Key_D, Qt::ControlModifier});
        m_fx.settle();
        QCOMPARE(columnTexts(m_fx.grid(), 1), QStringList({"b", "cd", "c", "cd"}));
    }

    // No key of the window does two things, and no two items of the Edit
    // menu share a mnemonic.
    void noKeyIsTakenTwice()
    {
        QMap<QString, QString> taken;
        for (QAction *action : m_fx.form().findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts()) {
                const QString name = key.toString();
                QVERIFY2(!taken.contains(name),
                         qPrintable(name + QStringLiteral(": ") + taken.value(name) + QStringLiteral(" and ") + action->objectName()));
                taken.insert(name, action->objectName());
            }
        }
        QMap<QKeySequence, QString> mnemonics;
        for (QAction *action : m_fx.form().mnEdit->actions()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (mnemonic.isEmpty())
                continue;
            QVERIFY2(!mnemonics.contains(mnemonic), qPrintable(action->text() + QStringLiteral(" and ") + mnemonics.value(mnemonic)));
            mnemonics.insert(mnemonic, action->text());
        }
    }

    // F6 goes from the grid to the buttons, on to the find bar while it
    // shows, and back to the grid; Shift+F6 the other way; each pane is
    // entered where the focus left it. Left and Right walk the buttons and
    // Space presses one, which gives the focus back to the grid.
    void f6MovesBetweenPanes()
    {
        frmMain &form = m_fx.form();
        press({Qt::Key_F6, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[0]);
        press({Qt::Key_Right, Qt::NoModifier});
        press({Qt::Key_Right, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[2]);
        press({Qt::Key_Left, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[1]);
        press({Qt::Key_F6, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        // Tab and the arrows keep their meaning on the grid.
        press({Qt::Key_Tab, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        QCOMPARE(m_fx.grid().Col(), 2);
        press({Qt::Key_Left, Qt::NoModifier});
        QCOMPARE(m_fx.grid().Col(), 1);
        press({Qt::Key_Right, Qt::NoModifier});
        QCOMPARE(m_fx.grid().Col(), 2);
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        press({Qt::Key_F6, Qt::ShiftModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[1]);

        press({Qt::Key_F, Qt::ControlModifier});
        QCOMPARE(QApplication::focusWidget(), form.finder->bar().lineEdit());
        press({Qt::Key_F6, Qt::ShiftModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[1]);
        press({Qt::Key_F6, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), form.finder->bar().lineEdit());
        press({Qt::Key_F6, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        press({Qt::Key_F6, Qt::ShiftModifier});
        QCOMPARE(QApplication::focusWidget(), form.finder->bar().lineEdit());
        press({Qt::Key_Escape, Qt::NoModifier});

        // 复制 pressed with Space: the current row is copied.
        m_fx.grid().SetFocus();
        press({Qt::Key_F6, Qt::NoModifier});
        while (QApplication::focusWidget() != form.Command1[4])
            press({Qt::Key_Right, Qt::NoModifier});
        press({Qt::Key_Space, Qt::NoModifier});
        m_fx.settle();
        QCOMPARE(columnTexts(m_fx.grid(), 1), QStringList({"b", "a", "c", "a"}));
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
    }

    // Each of the seven buttons from the keyboard alone: F6, arrows, Space.
    void everyButtonFromTheKeyboard_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("rows");     // Rows afterwards
        QTest::addColumn<int>("boxes");    // message boxes asked
        QTest::addColumn<int>("dialogs");  // file dialogs shown
        QTest::addColumn<int>("sortPending");
        QTest::newRow("添加") << 0 << QList<int>{} << 5 << 0 << 0 << 0;
        QTest::newRow("删除, answered No") << 1 << QList<int>{7} << 4 << 1 << 0 << 0;
        QTest::newRow("打开, the question cancelled") << 2 << QList<int>{2} << 4 << 1 << 0 << 0;
        QTest::newRow("保存, the dialog cancelled") << 3 << QList<int>{} << 4 << 0 << 1 << 0;
        QTest::newRow("复制") << 4 << QList<int>{} << 5 << 0 << 0 << 0;
        QTest::newRow("退出, the question cancelled") << 5 << QList<int>{2} << 4 << 1 << 0 << 0;
        QTest::newRow("排序") << 6 << QList<int>{} << 4 << 0 << 0 << 1;
    }

    void everyButtonFromTheKeyboard()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, answers);
        frmMain &form = m_fx.form();
        m_fx.runtime().answers = answers;
        m_fx.runtime().dialogs.clear();
        press({Qt::Key_F6, Qt::NoModifier});
        QVERIFY(qobject_cast<CommandButton *>(QApplication::focusWidget()));
        for (int guard = 0; QApplication::focusWidget() != form.Command1[index] && guard < 7; ++guard)
            press({Qt::Key_Right, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), form.Command1[index]);
        press({Qt::Key_Space, Qt::NoModifier});
        m_fx.settle();
        QTEST(m_fx.grid().Rows(), "rows");
        QTEST(int(m_fx.runtime().boxes.size()), "boxes");
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        QTEST(form.SortPending, "sortPending");
        QVERIFY(form.isVisible());
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        if (form.SortPending == 1)
            form.Command1[6]->click(); // 取消 ends the column choice
    }

    // With the editor open, the grid's pane is entered at the editor again.
    void f6ReturnsToTheOpenEditor()
    {
        QTest::keyClicks(&m_fx.grid(), QStringLiteral("x"));
        QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
        press({Qt::Key_F6, Qt::NoModifier});
        QVERIFY(qobject_cast<CommandButton *>(QApplication::focusWidget()));
        press({Qt::Key_F6, Qt::ShiftModifier});
        QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
        QCOMPARE(m_fx.editor().Text(), QStringLiteral("x"));
        QCOMPARE(m_fx.editor().SelStart(), 1);
        // The arrows move the caret in the editor, as ever.
        press({Qt::Key_Left, Qt::NoModifier});
        QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
        QCOMPARE(m_fx.editor().SelStart(), 0);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_KeyboardRoute)
#include "tst_keyboardroute.moc"
