#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "editing/ListHistory.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/Runtime.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Five rows of two fields, to paste (C-V) with the cursor anywhere.
const QString kPaste = QStringLiteral("clipboard(p1\\tq1\\np2\\tq2\\np3\\tq3\\np4\\tq4\\np5\\tq5) C-V");

// Every cell of the grid, the row numbers included.
QList<QStringList> cellsOf(FlexGrid &grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.Cols(); ++c)
            row << grid.TextMatrix(r, c);
        rows << row;
    }
    return rows;
}

} // namespace

// Undo and redo of every kind of change, driven as the user drives them.
class tst_Undo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("张三"), QStringLiteral("b1"), QStringLiteral("z")},
                          {QStringLiteral("李四"), QStringLiteral("b2"), QStringLiteral("x")},
                          {QStringLiteral("王五"), QStringLiteral("b3"), QStringLiteral("y")}});
        m_fx.form().history->reset();
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    // Each row: a change made by the user, the cell the cursor must stand on
    // after its undo, and the step's name.
    void undoAndRedo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPoint>("cursorAfterUndo"); // col, row
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("cursorAfterRedo"); // (0,0): where the change left it
        // Undo and redo of an edit both show the edited cell.
        QTest::newRow("an edit committed by Enter") << "Down Right \"n Enter" << QPoint(2, 2) << "编辑" << QPoint(2, 2);
        QTest::newRow("an edit committed by a click") << "Right \"n click(3,3)" << QPoint(2, 1) << "编辑" << QPoint(2, 1);
        QTest::newRow("an edit committed by Tab") << "Down \"n Tab" << QPoint(1, 2) << "编辑" << QPoint(1, 2);
        QTest::newRow("a paste adding rows") << "Right Right " + kPaste << QPoint(3, 1) << "粘贴" << QPoint();
        QTest::newRow("a cut") << "Down Right C-X" << QPoint(2, 2) << "剪切" << QPoint();
        QTest::newRow("Delete on a cell") << "Down Down Del" << QPoint(1, 3) << "删除内容" << QPoint();
        QTest::newRow("Add") << "Right press(添加)" << QPoint(2, 1) << "添加" << QPoint();
        QTest::newRow("Copy") << "Down press(复制)" << QPoint(1, 2) << "复制行" << QPoint();
        QTest::newRow("Delete of the middle row") << "Down Right press(删除)" << QPoint(1, 2) << "删除行" << QPoint();
        QTest::newRow("Delete of the last row") << "Down Down press(删除)" << QPoint(1, 3) << "删除行" << QPoint();
        QTest::newRow("the sort button") << "Down press(排序) click(2,3)" << QPoint(3, 2) << "排序" << QPoint();
        QTest::newRow("a header click") << "Down click(0,3)" << QPoint(1, 2) << "排序" << QPoint();
    }

    void undoAndRedo()
    {
        QFETCH(QString, change);
        QFETCH(QPoint, cursorAfterUndo);
        QFETCH(QString, name);
        QFETCH(QPoint, cursorAfterRedo);
        FlexGrid &grid = m_fx.grid();
        const QList<QStringList> before = cellsOf(grid);
        play(change);
        const QList<QStringList> after = cellsOf(grid);
        QVERIFY(after != before);
        const QPoint cursorAfter = cursorAfterRedo.isNull() ? QPoint(grid.Col(), grid.Row()) : cursorAfterRedo;
        QCOMPARE(m_fx.form().history->stepCount(), 1);
        QCOMPARE(m_fx.form().history->undoText(), name);

        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(cellsOf(grid), before);
            QCOMPARE(QPoint(grid.Col(), grid.Row()), cursorAfterUndo);
            verifyStatus();
            // Ctrl+Y and Ctrl+Shift+Z both redo.
            QTest::keyClick(&grid, round == 0 ? Qt::Key_Y : Qt::Key_Z,
                            round == 0 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(cellsOf(grid), after);
            QCOMPARE(QPoint(grid.Col(), grid.Row()), cursorAfter);
            verifyStatus();
        }
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(QApplication::focusWidget(), &grid);
    }

    // Twenty mixed changes undone one by one restore every earlier state,
    // and redone they come back in order.
    void twentyMixedChanges()
    {
        const QStringList changes = {
            "\"a Enter", "Right \"b Tab", "press(添加)", "\"c Down", "press(复制)", "click(0,1)", kPaste,
            "Up C-X", "\"f Enter", "click(0,1)", "Down press(删除)", "press(排序) click(1,2)", "\"d Enter",
            "press(添加)", "click(0,3)", "Home " + kPaste, "press(复制)", "Down Del", "\"e Enter",
            "Up Up press(删除)"};
        FlexGrid &grid = m_fx.grid();
        QList<QList<QStringList>> states{cellsOf(grid)};
        for (const QString &change : changes) {
            const int steps = m_fx.form().history->stepCount();
            play(change);
            QVERIFY2(m_fx.form().history->stepCount() == steps + 1, qPrintable(change));
            states << cellsOf(grid);
        }
        QCOMPARE(m_fx.form().history->stepCount(), int(changes.size()));
        for (int i = int(changes.size()) - 1; i >= 0; --i) {
            m_fx.form().mnUndo->trigger();
            QVERIFY2(cellsOf(grid) == states[i], qPrintable(QStringLiteral("undo back to before step %1: %2").arg(i + 1).arg(changes[i])));
            verifyStatus();
        }
        QVERIFY(!m_fx.form().mnUndo->isEnabled());
        for (int i = 0; i < changes.size(); ++i) {
            m_fx.form().mnRedo->trigger();
            QVERIFY2(cellsOf(grid) == states[i + 1], qPrintable(QStringLiteral("redo of step %1: %2").arg(i + 1).arg(changes[i])));
        }
        QVERIFY(!m_fx.form().mnRedo->isEnabled());
    }

    // An unchanged text written back is not a step.
    void unchangedEditIsNoStep()
    {
        play(QStringLiteral("Enter Enter"));
        QCOMPARE(m_fx.form().history->stepCount(), 0);
    }

    // Another command's rows (an import) come in and go out as one step.
    void appendedRowsAreOneStep()
    {
        std::vector<PackedRow> rows(2);
        PackedRowBuilder builder;
        builder.append(QStringLiteral("赵六"));
        builder.append(QStringLiteral("c1"));
        rows[0] = builder.take();
        builder.append(QStringLiteral("钱七"));
        rows[1] = builder.take();
        const QList<QStringList> before = cellsOf(m_fx.grid());
        m_fx.form().history->appendRowsUndoable(std::move(rows), QStringLiteral("导入"));
        QCOMPARE(m_fx.grid().Rows(), 6);
        QCOMPARE(m_fx.contact(4), QStringList({"赵六", "c1"}));
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(m_fx.grid().Row(), 4);
        QCOMPARE(m_fx.form().history->undoText(), QStringLiteral("导入"));
        m_fx.form().mnUndo->trigger();
        QCOMPARE(cellsOf(m_fx.grid()), before);
        verifyStatus();
        m_fx.form().mnRedo->trigger();
        QCOMPARE(m_fx.contact(5), QStringList({"钱七"}));
    }

    // Those who follow the list (a filter, a recovery store) hear of every
    // change: a step made, undone or redone, and a fresh history; an edit
    // that changed nothing is no change.
    void listChangedOnEveryChange()
    {
        QSignalSpy changed(m_fx.form().history, &ListHistory::listChanged);
        play(QStringLiteral("\"a Enter"));
        QCOMPARE(changed.size(), 1);
        m_fx.form().mnUndo->trigger();
        QCOMPARE(changed.size(), 2);
        m_fx.form().mnRedo->trigger();
        QCOMPARE(changed.size(), 3);
        play(QStringLiteral("Enter Enter"));
        QCOMPARE(changed.size(), 3);
        m_fx.form().history->reset();
        QCOMPARE(changed.size(), 4);
    }

    // Undo chosen from the menu while the editor is open undoes its typing,
    // not the list.
    void undoInTheOpenEditor()
    {
        play(QStringLiteral("\"a Enter"));
        play(QStringLiteral("Enter \"bc"));
        QVERIFY(m_fx.editor().Visible());
        m_fx.form().mnUndo->trigger();
        QVERIFY(m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("a"));
        QCOMPARE(m_fx.form().history->stepCount(), 1);
    }

    // New and Open start a fresh history; a save marks the list unchanged.
    void historyAndTheSavedState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        ScriptedRuntime &rt = m_fx.runtime();
        play(QStringLiteral("\"a Enter"));
        QVERIFY(m_fx.form().history->isModified());
        rt.dialogAnswers = {FileDialogAnswer{path, 1}};
        m_fx.form().mnSave_Click();
        QVERIFY(!m_fx.form().SaveCancelled);
        QVERIFY(!m_fx.form().history->isModified());
        QCOMPARE(m_fx.form().history->stepCount(), 1);
        m_fx.form().mnUndo->trigger();
        QVERIFY(m_fx.form().history->isModified());
        m_fx.form().mnRedo->trigger();
        QVERIFY(!m_fx.form().history->isModified());

        play(QStringLiteral("\"b Enter"));
        rt.answers = {MsgBoxResult::No}; // Open asks first whether to save
        m_fx.form().OpenFileName = path;
        m_fx.form().mnOpen_Click();
        QCOMPARE(m_fx.form().history->stepCount(), 0);
        QVERIFY(!m_fx.form().history->isModified());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("a"));

        play(QStringLiteral("\"c Enter"));
        rt.answers = {MsgBoxResult::No};
        m_fx.form().mnNew_Click();
        QCOMPARE(m_fx.form().history->stepCount(), 0);
        QCOMPARE(m_fx.grid().Rows(), 2);
        QVERIFY(!m_fx.form().mnUndo->isEnabled());
    }

private:
    // Plays a keystroke script; the questions of the 删除 button are
    // answered Yes.
    void play(const QString &script)
    {
        m_fx.runtime().answers = QList<int>(script.count(QStringLiteral("press(删除)")), MsgBoxResult::Yes);
        const QString failed = playKeyScript(m_fx.grid(), script);
        QVERIFY2(failed.isEmpty(), qPrintable(script + QLatin1String(": ") + failed));
    }

    void verifyStatus()
    {
        FlexGrid &grid = m_fx.grid();
        QCOMPARE(m_fx.statusText(), QStringLiteral("行%1/%2 列%3/21").arg(grid.Row()).arg(grid.Rows() - 1).arg(grid.Col()));
    }

    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
