#include "ActiveWindow.h"
#include "MainWindowFixture.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/TextBox.h"
#include "about/frmAbout.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// The buttons, the menu items and the question asked on every close.
class tst_Commands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        m_fx.start();
        m_fx.setContacts({{QStringLiteral("张")}});
    }

    void closeAsks_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("saveAs"); // empty: the Save dialog is cancelled
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("No closes without saving") << QList<int>{7} << QString() << true << 0;
        QTest::newRow("Cancel keeps the window") << QList<int>{2} << QString() << false << 0;
        QTest::newRow("Yes, then the dialog cancelled") << QList<int>{6} << QString() << false << 1;
        QTest::newRow("Yes and saved") << QList<int>{6} << QStringLiteral("list.csv") << true << 1;
    }

    void closeAsks()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveAs);
        QTemporaryDir dir;
        m_fx.runtime().answers = answers;
        if (!saveAs.isEmpty())
            m_fx.runtime().dialogAnswers << FileDialogAnswer{dir.filePath(saveAs), 1};
        m_fx.form().close();
        QTEST(!m_fx.form().isVisible(), "closed");
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
        QCOMPARE(m_fx.runtime().boxes[0].style, 3);
        QCOMPARE(m_fx.runtime().boxes[0].title, QStringLiteral("Fonaro"));
        if (!saveAs.isEmpty())
            QVERIFY(QFile::exists(dir.filePath(saveAs)));
    }

    void secondCloseAsksAgain()
    {
        m_fx.runtime().answers = {6, 7};
        m_fx.form().close();
        QVERIFY(m_fx.form().isVisible());
        m_fx.form().close();
        QVERIFY(!m_fx.form().isVisible());
        QCOMPARE(m_fx.runtime().boxes.size(), 2);
    }

    void exitButtonAsksAndKeepsFocusOnCancel()
    {
        m_fx.runtime().answers = {2};
        m_fx.form().Command1[frmMain::ExitButton]->click();
        m_fx.settle();
        QVERIFY(m_fx.form().isVisible());
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
    }

    // Whatever a button did, the grid has the keyboard focus afterwards.
    void buttonsLeaveFocusOnGrid_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("answers");
        QTest::newRow("添加") << int(frmMain::AddButton) << QList<int>{};
        QTest::newRow("删除, No") << int(frmMain::DeleteButton) << QList<int>{7};
        QTest::newRow("打开, cancelled") << int(frmMain::OpenButton) << QList<int>{};
        QTest::newRow("保存, cancelled") << int(frmMain::SaveButton) << QList<int>{};
        QTest::newRow("复制") << int(frmMain::CopyButton) << QList<int>{};
        QTest::newRow("排序") << int(frmMain::SortButton) << QList<int>{};
    }

    void buttonsLeaveFocusOnGrid()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, answers);
        m_fx.runtime().answers = answers;
        m_fx.form().Text1->setFocus();
        m_fx.form().Command1[index]->click();
        m_fx.settle();
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
    }

    // New asks as closing does, then gives the list the program starts with.
    void newList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("No") << 7 << true;
        QTest::newRow("Cancel") << 2 << false;
        QTest::newRow("Yes, the save cancelled") << 6 << false;
    }

    void newList()
    {
        QFETCH(int, answer);
        QFETCH(bool, emptied);
        m_fx.form().setCaption(QStringLiteral("通讯录---/tmp/a.csv"));
        m_fx.runtime().answers = {answer};
        m_fx.form().mnNew->trigger();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
        FlexGrid &grid = m_fx.grid();
        if (emptied) {
            QCOMPARE(grid.Rows(), 2);
            QCOMPARE(m_fx.contact(1), QStringList());
            QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("1"));
            QCOMPARE(grid.Row(), 1);
            QCOMPARE(grid.Col(), 1);
            QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
        } else {
            QCOMPARE(m_fx.contact(1), QStringList({"张"}));
            QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---/tmp/a.csv"));
        }
    }

    // The File menu's shortcuts pressed as a user presses them, on the grid
    // and in the open editor: each runs its command.
    void shortcutsRunTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("boxes");   // the save question of New and Open
        QTest::addColumn<int>("dialogs"); // the Open or Save dialog
        QTest::addColumn<int>("mode");
        QTest::newRow("Ctrl+N on the grid") << int(Qt::Key_N) << false << 1 << 0 << -1;
        QTest::newRow("Ctrl+O on the grid") << int(Qt::Key_O) << false << 1 << 1 << int(FileDialogRequest::Open);
        QTest::newRow("Ctrl+S on the grid") << int(Qt::Key_S) << false << 0 << 1 << int(FileDialogRequest::Save);
        QTest::newRow("Ctrl+N in the editor") << int(Qt::Key_N) << true << 1 << 0 << -1;
        QTest::newRow("Ctrl+O in the editor") << int(Qt::Key_O) << true << 1 << 1 << int(FileDialogRequest::Open);
        QTest::newRow("Ctrl+S in the editor") << int(Qt::Key_S) << true << 0 << 1 << int(FileDialogRequest::Save);
    }

    void shortcutsRunTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(bool, inEditor);
        QFETCH(int, mode);
        if (inEditor) {
            QTest::keyClick(&m_fx.grid(), Qt::Key_Return);
            m_fx.settle();
            QVERIFY(m_fx.editor().Visible());
        }
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, inEditor ? static_cast<QWidget *>(&m_fx.editor()) : static_cast<QWidget *>(&m_fx.grid()));
        m_fx.runtime().answers = {7};
        QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
        m_fx.settle();
        QTEST(int(m_fx.runtime().boxes.size()), "boxes");
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        if (mode >= 0)
            QCOMPARE(int(m_fx.runtime().dialogs[0].mode), mode);
        if (key != Qt::Key_S)
            QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
        if (key == Qt::Key_N) {
            QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
            QCOMPARE(m_fx.contact(1), QStringList()); // answered No: a new, empty list
        } else {
            QCOMPARE(m_fx.contact(1), QStringList({"张"})); // the dialog cancelled
        }
    }

    // Help, then About, chosen from the menu bar by keyboard: the About box
    // comes up modal over the main window; its OK closes it and the main
    // window goes on.
    void aboutFromTheHelpMenu()
    {
        frmAbout *seen = nullptr;
        QWidget *parent = nullptr;
        bool modal = false;
        whenModalShows<frmAbout>([&](frmAbout *about) {
            seen = about;
            parent = seen->parentWidget();
            modal = seen->isModal();
            seen->cmdOK->click();
        });
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        QTest::keyClick(&m_fx.grid(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(m_fx.form().mnHelp->isVisible());
        QTest::keyClick(m_fx.form().mnHelp, Qt::Key_A);
        QTRY_VERIFY(seen);
        QCOMPARE(parent, &m_fx.form());
        QVERIFY(modal);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_fx.form().isVisible());
        QVERIFY(m_fx.runtime().boxes.isEmpty());
    }

    void saveAsRunsSave()
    {
        m_fx.form().mnSaveAs->trigger();
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QCOMPARE(m_fx.runtime().dialogs[0].mode, FileDialogRequest::Save);
        QVERIFY(m_fx.form().SaveCancelled);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
