#include "MainWindowFixture.h"

#include "editing/ListHistory.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "find/ReplaceController.h"
#include "find/model/TextReplace.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// 单位 (column 4) of four contacts; one also has the company in 备注 (19).
QList<QStringList> contacts()
{
    auto contact = [](const QString &name, const QString &company, const QString &note = {}) {
        QStringList cells(19);
        cells[0] = name;
        cells[3] = company;
        cells[18] = note;
        return cells;
    };
    return {contact("张伟", "华星公司"), contact("李娜", "远山公司", "原华星公司员工"),
            contact("路明", "ＨＵＡＸＩＮＧ Ltd"), contact("王芳", "华星公司华星分部")};
}

} // namespace

// Replace: the matching (as find, never by pinyin), 替换 on the current cell,
// 全部替换 with its places and its one step of the history, and the bar.
class tst_Replace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void init()
    {
        m_fx.setContacts(contacts());
        m_fx.form().history->reset();
        m_fx.form().finder->closeFind();
        m_fx.form().replacer->scopeBox()->setCurrentIndex(FindScope::Everywhere);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << "华星公司" << "华星" << "远星" << "远星公司" << 1;
        QTest::newRow("every match") << "华星华星华" << "华星" << "X" << "XX华" << 2;
        QTest::newRow("no case") << "Acme ACME acme" << "acme" << "Zeta" << "Zeta Zeta Zeta" << 3;
        QTest::newRow("full-width matches half-width") << "ＨＵＡＸＩＮＧ Ltd" << "huaxing" << "Star" << "Star Ltd" << 1;
        QTest::newRow("never by pinyin") << "路明" << "lu" << "X" << "路明" << 0;
        QTest::newRow("no overlap") << "aaa" << "aa" << "b" << "ba" << 1;
        QTest::newRow("to nothing") << "华星公司" << "公司" << "" << "华星" << 1;
        QTest::newRow("beyond the plane") << "𠀋家𠀋" << "𠀋" << "X" << "X家X" << 2;
        QTest::newRow("empty query") << "abc" << "" << "X" << "abc" << 0;
    }

    void matching()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, replacement);
        int count = -1;
        QTEST(TextReplace::replaceAll(text, query, replacement, &count), "result");
        QTEST(count, "count");
        QCOMPARE(TextReplace::contains(text, query), count > 0);
    }

    void replaceAll_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QPoint>("from"); // (col, row) of the cursor
        QTest::addColumn<QPoint>("to");   // the selection's other corner
        QTest::addColumn<int>("cells");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QString>("note");
        QTest::newRow("everywhere") << int(FindScope::Everywhere) << QPoint(1, 1) << QPoint(1, 1) << 3
                                    << QStringList{"远星公司", "远山公司", "ＨＵＡＸＩＮＧ Ltd", "远星公司远星分部"}
                                    << "原远星公司员工";
        QTest::newRow("the current column") << int(FindScope::CurrentColumn) << QPoint(4, 2) << QPoint(4, 2)
                                            << 2
                                            << QStringList{"远星公司", "远山公司", "ＨＵＡＸＩＮＧ Ltd", "远星公司远星分部"}
                                            << "原华星公司员工";
        QTest::newRow("the selection") << int(FindScope::Selection) << QPoint(4, 1) << QPoint(19, 2) << 2
                                       << QStringList{"远星公司", "远山公司", "ＨＵＡＸＩＮＧ Ltd", "华星公司华星分部"}
                                       << "原远星公司员工";
    }

    void replaceAll()
    {
        QFETCH(int, scope);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        FlexGrid &grid = m_fx.grid();
        grid.setRow(from.y());
        grid.setCol(from.x());
        grid.setRowSel(to.y());
        grid.setColSel(to.x());
        ReplaceController &replacer = *m_fx.form().replacer;
        replacer.replaceAction()->trigger();
        QVERIFY(replacer.panel()->isVisible());
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("华星"));
        replacer.replacementEdit()->setText(QStringLiteral("远星"));
        replacer.scopeBox()->setCurrentIndex(scope);
        const int steps = m_fx.form().history->stepCount();
        replacer.panel()->findChild<QPushButton *>(QStringLiteral("replaceAllButton"))->click();

        QFETCH(int, cells);
        QTEST(columnTexts(grid, 4), "companies");
        QTEST(grid.TextMatrix(2, 19), "note");
        QCOMPARE(m_fx.form().finder->bar().status(), QStringLiteral("已替换 %1 个单元格").arg(cells));
        // One step, which takes every cell back.
        QCOMPARE(m_fx.form().history->stepCount(), steps + 1);
        m_fx.form().mnUndo->trigger();
        QCOMPARE(columnTexts(grid, 4), QStringList({"华星公司", "远山公司", "ＨＵＡＸＩＮＧ Ltd", "华星公司华星分部"}));
        QCOMPARE(grid.TextMatrix(2, 19), QStringLiteral("原华星公司员工"));
    }

    void replaceAllFindsNothing()
    {
        ReplaceController &replacer = *m_fx.form().replacer;
        replacer.openReplace();
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("lu")); // pinyin of 路: not replaced
        replacer.replacementEdit()->setText(QStringLiteral("X"));
        QCOMPARE(replacer.replaceAll(), 0);
        QCOMPARE(m_fx.form().finder->bar().status(), QStringLiteral("未找到"));
        QCOMPARE(m_fx.form().history->stepCount(), 0);
        QCOMPARE(m_fx.grid().TextMatrix(3, 1), QStringLiteral("路明"));
    }

    // 替换 replaces in the current cell and goes to the next match.
    void replaceCurrentThenNext()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(1);
        grid.setCol(4);
        ReplaceController &replacer = *m_fx.form().replacer;
        replacer.openReplace();
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("华星"));
        replacer.replacementEdit()->setText(QStringLiteral("远星"));
        replacer.replaceCurrent();
        QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("远星公司"));
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(19, 2));
        // The next 替换 takes that match.
        replacer.replaceCurrent();
        QCOMPARE(grid.TextMatrix(2, 19), QStringLiteral("原远星公司员工"));
        QCOMPARE(m_fx.form().history->stepCount(), 2);
    }

    // In 当前列 a 替换 goes on to the next match in the column, leaving the
    // one in 备注 as it is; so does each next 替换.
    void replaceCurrentKeepsToTheColumn()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(1);
        grid.setCol(4);
        ReplaceController &replacer = *m_fx.form().replacer;
        replacer.openReplace();
        replacer.scopeBox()->setCurrentIndex(FindScope::CurrentColumn);
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("华星"));
        replacer.replacementEdit()->setText(QStringLiteral("远星"));
        replacer.replaceCurrent();
        QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("远星公司"));
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(4, 4));
        replacer.replaceCurrent();
        QCOMPARE(grid.TextMatrix(4, 4), QStringLiteral("远星公司远星分部"));
        QCOMPARE(grid.TextMatrix(2, 19), QStringLiteral("原华星公司员工"));
        QCOMPARE(m_fx.form().history->stepCount(), 2);
    }

    // 选定区域 keeps 替换 to the block selected, though moving to each match
    // leaves only that cell selected.
    void replaceCurrentKeepsToTheSelection()
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(1);
        grid.setCol(4);
        grid.setRowSel(2);
        grid.setColSel(19);
        ReplaceController &replacer = *m_fx.form().replacer;
        replacer.openReplace();
        replacer.scopeBox()->setCurrentIndex(FindScope::Selection);
        m_fx.form().finder->bar().lineEdit()->setText(QStringLiteral("华星"));
        replacer.replacementEdit()->setText(QStringLiteral("远星"));
        replacer.replaceCurrent();
        QTRY_COMPARE(QPoint(grid.Col(), grid.Row()), QPoint(19, 2));
        replacer.replaceCurrent();
        QCOMPARE(grid.TextMatrix(2, 19), QStringLiteral("原远星公司员工"));
        // Nothing more in the block: the last match found again is no match now.
        QTRY_COMPARE(m_fx.form().finder->bar().status(), QStringLiteral("未找到"));
        QCOMPARE(grid.TextMatrix(4, 4), QStringLiteral("华星公司华星分部"));
    }

    void barAndShortcut()
    {
        ReplaceController &replacer = *m_fx.form().replacer;
        QCOMPARE(replacer.replaceAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QVERIFY(m_fx.form().mnEdit->actions().contains(replacer.replaceAction()));
        QTest::keyClick(&m_fx.grid(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(m_fx.form().finder->bar().isVisible());
        QVERIFY(replacer.panel()->isVisible());
        QCOMPARE(replacer.scopeBox()->count(), 3);
        // The choice is the find bar's own, so it governs find too.
        QCOMPARE(replacer.scopeBox(), m_fx.form().finder->bar().scopeBox());
        // Find alone shows the bar without the replacement, with the choice.
        m_fx.form().finder->findAction()->trigger();
        QVERIFY(!replacer.panel()->isVisible());
        QVERIFY(replacer.scopeBox()->isVisible());
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Replace)
#include "tst_replace.moc"
