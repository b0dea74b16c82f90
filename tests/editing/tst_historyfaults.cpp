#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "editing/ListHistory.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/TextBox.h"
#include "platform/core/AllocationPoints.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactRowCommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Command = std::function<void(MainWindowFixture &fx)>;

} // namespace

Q_DECLARE_METATYPE(Command)

// Memory running out anywhere in a command that makes a step of the history
// (the step's own push into the undo stack included, which comes after the
// change is in the grid) leaves the list as it was, with the history it had,
// and says "内存不足": every allocation along the command fails in turn.
class tst_HistoryFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_fx.start();
    }
    void cleanup() { stopCountingAllocationsForTesting(); }

    void everyAllocationFails_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("questions"); // boxes the command shows before it changes anything
        auto click = [](int button) { return [button](MainWindowFixture &fx) { fx.form().Command1[button]->click(); }; };
        QTest::newRow("an edit committed") << Command([](MainWindowFixture &fx) {
            playKeyScript(fx.grid(), QStringLiteral("\"new Enter"));
        }) << 0;
        QTest::newRow("添加") << Command(click(frmMain::AddButton)) << 0;
        QTest::newRow("复制") << Command(click(frmMain::CopyButton)) << 0;
        QTest::newRow("删除") << Command([](MainWindowFixture &fx) {
            fx.runtime().answers << MsgBoxResult::Yes;
            fx.form().Command1[frmMain::DeleteButton]->click();
        }) << 1;
        QTest::newRow("插入联系人") << Command([](MainWindowFixture &fx) { fx.form().contactRows->insertAction()->trigger(); })
                                 << 0;
        QTest::newRow("删除选中的联系人") << Command([](MainWindowFixture &fx) {
            fx.grid().setRowSel(2);
            fx.runtime().answers << MsgBoxResult::Yes;
            fx.form().contactRows->deleteSelectedAction()->trigger();
        }) << 1;
        QTest::newRow("a header click sorts") << Command([](MainWindowFixture &fx) { Q_EMIT fx.grid().HeaderClick(1); }) << 0;
        QTest::newRow("粘贴") << Command([](MainWindowFixture &fx) {
            QGuiApplication::clipboard()->setText(QStringLiteral("贴\t上\r\n"));
            fx.form().mnPaste->trigger();
        }) << 0;
    }

    void everyAllocationFails()
    {
        QFETCH(Command, command);
        QFETCH(int, questions);
        ScriptedRuntime &rt = m_fx.runtime();
        const auto prepare = [&] {
            m_fx.setContacts({{QStringLiteral("丙"), QStringLiteral("伟")}, {QStringLiteral("甲"), QStringLiteral("娜")}});
            m_fx.form().history->reset();
            // One step to undo already, which a failed command keeps.
            playKeyScript(m_fx.grid(), QStringLiteral("\"early Enter"));
            m_fx.grid().setRow(1);
            m_fx.grid().setCol(1);
            m_fx.settle();
            rt.boxes.clear();
            rt.answers.clear();
        };

        prepare();
        const QStringList before = gridTexts(m_fx.grid());
        const int stepsBefore = m_fx.form().history->stepCount();
        countAllocationsForTesting(0);
        command(m_fx);
        m_fx.settle();
        const qint64 allocations = allocationsCountedForTesting();
        stopCountingAllocationsForTesting();
        QCOMPARE(rt.boxes.size(), questions);
        QVERIFY(gridTexts(m_fx.grid()) != before);
        QCOMPARE(m_fx.form().history->stepCount(), stepsBefore + 1);
        QVERIFY(allocations >= 1);

        int failed = 0;
        for (qint64 n = 1; n <= allocations; ++n) {
            prepare();
            const QString where = QStringLiteral("allocation %1 of %2").arg(n).arg(allocations);
            countAllocationsForTesting(n);
            command(m_fx);
            m_fx.settle();
            const bool reached = allocationsCountedForTesting() >= n;
            stopCountingAllocationsForTesting();
            if (!reached)
                continue; // the first run made an allocation once for all
            ++failed;
            QVERIFY2(rt.boxes.size() == questions + 1, qPrintable(where));
            QVERIFY2(rt.boxes.last().prompt == QStringLiteral("内存不足"), qPrintable(where + u": "_s + rt.boxes.last().prompt));
            QVERIFY2(gridTexts(m_fx.grid()) == before, qPrintable(where));
            QVERIFY2(m_fx.form().history->stepCount() <= stepsBefore, qPrintable(where));
            // An edit that could not be kept is still in its editor, typed
            // text and all; Esc gives it up.
            if (m_fx.editor().isVisible())
                playKeyScript(m_fx.grid(), QStringLiteral("Esc"));
            // The step before is still the one Undo takes back.
            QVERIFY2(m_fx.form().history->undoText() == QStringLiteral("编辑"), qPrintable(where));
            m_fx.form().mnUndo->trigger();
            QVERIFY2(m_fx.grid().TextMatrix(1, 1) == QStringLiteral("丙"), qPrintable(where + u": "_s + m_fx.grid().TextMatrix(1, 1)));
            QVERIFY2(!m_fx.form().history->canUndo(), qPrintable(where));
        }
        QVERIFY(failed > 0);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_HistoryFaults)
#include "tst_historyfaults.moc"
