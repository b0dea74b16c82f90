#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "find/FindBar.h"
#include "find/FindController.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The find bar in the window, driven by keys.
class tst_FindBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.form().finder->closeFind();
        bar().lineEdit()->clear();
        m_fx.setContacts({{QStringLiteral("张伟"), QStringLiteral("13800")},
                          {QStringLiteral("李明"), QStringLiteral("王芳")},
                          {QStringLiteral("张卫"), QStringLiteral("Ｚｗ")}});
        m_fx.editor().setVisible(false);
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("focusInBar"); // otherwise on the grid

        const QString none;
        const QString notFound = QStringLiteral("未找到");
        QTest::newRow("Ctrl+F opens the bar") << "C-F" << 1 << 1 << true << none << true;
        QTest::newRow("typing finds from the current cell") << "C-F \"zw" << 1 << 1 << true << none << true;
        QTest::newRow("typing moves to the first match") << "C-F \"wangf" << 2 << 2 << true << none << true;
        QTest::newRow("Enter finds the next") << "C-F \"zw Enter" << 3 << 1 << true << none << true;
        QTest::newRow("full-width cell") << "C-F \"zw Enter Enter" << 3 << 2 << true << none << true;
        QTest::newRow("Enter wraps to the top") << "C-F \"zw Enter Enter Enter" << 1 << 1 << true << none << true;
        QTest::newRow("Shift+Enter wraps to the bottom") << "C-F \"zw S-Enter" << 3 << 2 << true << none << true;
        QTest::newRow("Shift+Enter goes back") << "C-F \"zw Enter Enter S-Enter" << 3 << 1 << true << none << true;
        QTest::newRow("F3 in the bar") << "C-F \"zw F3" << 3 << 1 << true << none << true;
        QTest::newRow("Shift+F3 in the bar") << "C-F \"zw S-F3" << 3 << 2 << true << none << true;
        QTest::newRow("no match") << "C-F \"zwq" << 1 << 1 << true << notFound << true;
        QTest::newRow("no match, then a match") << "C-F \"zwq Bksp" << 1 << 1 << true << none << true;
        QTest::newRow("no match on Enter") << "C-F \"x Enter" << 1 << 1 << true << notFound << true;
        QTest::newRow("Esc closes the bar") << "C-F \"wf Esc" << 2 << 2 << false << none << false;
        QTest::newRow("F3 on the grid goes on") << "C-F \"zw Esc F3" << 3 << 1 << true << none << false;
        QTest::newRow("Shift+F3 on the grid") << "C-F \"zw Esc S-F3" << 3 << 2 << true << none << false;
        QTest::newRow("F3 with nothing to find asks") << "F3" << 1 << 1 << true << none << true;
        QTest::newRow("Ctrl+F again keeps the text") << "C-F \"zw Esc C-F Enter" << 3 << 1 << true << none << true;
        QTest::newRow("typing replaces the old text") << "C-F \"zw Esc C-F \"lm" << 2 << 1 << true << none << true;
    }

    void keys()
    {
        QFETCH(QString, script);
        const QString failed = playKeyScript(m_fx.grid(), script);
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("could not play ") + failed));
        QTEST(m_fx.grid().Row(), "row");
        QTEST(m_fx.grid().Col(), "col");
        QTEST(bar().isVisible(), "barShown");
        QTEST(bar().status(), "status");
        QFETCH(bool, focusInBar);
        QCOMPARE(QApplication::focusWidget(), focusInBar ? static_cast<QWidget *>(bar().lineEdit())
                                                         : static_cast<QWidget *>(&m_fx.grid()));
        // The found cell is the current one, and the status bar says so.
        QCOMPARE(m_fx.statusText(), QStringLiteral("行%1/3 列%2/21").arg(m_fx.grid().Row()).arg(m_fx.grid().Col()));
        QCOMPARE(m_fx.grid().RowSel(), m_fx.grid().Row());
        QCOMPARE(m_fx.grid().ColSel(), m_fx.grid().Col());
    }

    void findActionIsNamed()
    {
        QAction *find = m_fx.form().finder->findAction();
        QVERIFY(find);
        QCOMPARE(find->text(), QStringLiteral("查找...(&F)"));
        QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(m_fx.form().actions().contains(find));
    }

    // The bar sits in the status bar's strip: nothing else moves or shrinks.
    void layoutStaysAsItIs()
    {
        frmMain &form = m_fx.form();
        const QRect grid = form.MSFlexGrid1->geometry();
        const QRect status = form.StatusBar->geometry();
        const QRect button = form.Command1[frmMain::SaveButton]->geometry();
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"zw")).isEmpty());
        QVERIFY(bar().isVisible());
        QCOMPARE(form.MSFlexGrid1->geometry(), grid);
        QCOMPARE(form.StatusBar->geometry(), status);
        QCOMPARE(form.Command1[frmMain::SaveButton]->geometry(), button);
        QVERIFY(form.StatusBar->rect().contains(bar().geometry()));
        // The text box is drawn whole inside the strip, tall enough for its
        // text and its frame.
        const QRect edit(bar().lineEdit()->mapTo(form.StatusBar, QPoint(0, 0)), bar().lineEdit()->size());
        const int textHeight = bar().lineEdit()->fontMetrics().height();
        QVERIFY2(form.StatusBar->rect().contains(edit) && edit.height() >= textHeight + 2,
                 qPrintable(QStringLiteral("edit %1,%2 %3x%4 in a bar of height %5")
                                .arg(edit.x()).arg(edit.y()).arg(edit.width()).arg(edit.height())
                                .arg(form.StatusBar->height())));
    }

    void foundCellIsScrolledIntoView()
    {
        QList<QStringList> rows;
        for (int r = 1; r <= 400; ++r)
            rows << QStringList{QStringLiteral("行%1").arg(r)};
        rows[349][0] = QStringLiteral("欧阳娜娜");
        m_fx.setContacts(rows);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"oyn")).isEmpty());
        QCOMPARE(m_fx.grid().Row(), 350);
        QVERIFY(m_fx.grid().TopRow() <= 350);
        QVERIFY(m_fx.grid().TopRow() > 300);
    }

    // Moving to a match while a sort column is being chosen does not sort.
    void findEndsAPendingSortChoice()
    {
        m_fx.form().PreSort();
        QCOMPARE(m_fx.form().SortPending, 1);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"wf")).isEmpty());
        QCOMPARE(m_fx.grid().Row(), 2);
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.contact(1), (QStringList{QStringLiteral("张伟"), QStringLiteral("13800")}));
        QCOMPARE(m_fx.contact(2), (QStringList{QStringLiteral("李明"), QStringLiteral("王芳")}));
    }

    // An open edit is written to its own cell before the find looks.
    void openEditIsCommittedFirst()
    {
        int enter = 13;
        m_fx.form().MSFlexGrid1_KeyPress(enter);
        QVERIFY(m_fx.editor().Visible());
        m_fx.editor().setText(QStringLiteral("赵六"));
        QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("C-F \"zl")).isEmpty());
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("赵六"));
        QCOMPARE(m_fx.grid().Row(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar().lineEdit()));
    }

private:
    FindBar &bar() { return m_fx.form().finder->bar(); }

    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FindBar)
#include "tst_findbar.moc"
