#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

// In-place editing driven through the real widgets: each row is a script of
// user input and the state it must leave.
class tst_Editing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("a1"), QStringLiteral("b1")},
                          {QStringLiteral("a2"), QStringLiteral("b2")},
                          {QStringLiteral("a3"), QStringLiteral("b3")}});
        m_fx.form().setClientSize(10080, 6450);
        m_fx.editor().setVisible(false);
        m_fx.form().ShiftDown = false;
        m_fx.grid().setLeftCol(1);
        m_fx.grid().SetFocus();
        m_fx.settle();
    }

    void keyScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("cells"); // "r,c=text;..." that must hold afterwards
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("editing");

        QTest::newRow("type and Enter") << "\"xy Enter" << "1,1=xy;1,2=b1" << 1 << 1 << false;
        QTest::newRow("typing replaces the text") << "\"q" << "1,1=a1" << 1 << 1 << true;
        QTest::newRow("Enter edits the text at its end") << "Enter \"z Enter" << "1,1=a1z" << 1 << 1 << false;
        QTest::newRow("Enter on an unchanged text") << "Enter Enter" << "1,1=a1" << 1 << 1 << false;
        QTest::newRow("an emptied box empties the cell") << "Enter Bksp Bksp Enter" << "1,1=" << 1 << 1 << false;
        QTest::newRow("several cells in a row") << "\"x Tab \"y Tab \"z Enter" << "1,1=x;1,2=y;1,3=z" << 1 << 3 << false;
        QTest::newRow("Tab in the first column") << "\"x Tab" << "1,1=x" << 1 << 2 << false;
        QTest::newRow("Tab in a middle column") << "Right Right \"x Tab" << "1,3=x" << 1 << 4 << false;
        QTest::newRow("Tab in the last column") << "End \"x Tab" << "1,21=x" << 1 << 21 << false;
        QTest::newRow("Shift+Tab in the first column") << "\"x S-Tab" << "1,1=x" << 1 << 1 << false;
        QTest::newRow("Shift+Tab in a middle column") << "Right Right \"x S-Tab" << "1,3=x" << 1 << 2 << false;
        QTest::newRow("Shift+Tab in the last column") << "End \"x S-Tab" << "1,21=x" << 1 << 21 << false;
        QTest::newRow("Ctrl+Shift+Tab goes right") << "\"x CS-Tab" << "1,1=x" << 1 << 2 << false;
        QTest::newRow("Down commits and moves") << "\"x Down" << "1,1=x;2,1=a2" << 2 << 1 << false;
        QTest::newRow("Up commits and moves") << "Down \"x Up" << "2,1=x;1,1=a1" << 1 << 1 << false;
        QTest::newRow("Up in the first row") << "\"x Up" << "1,1=x" << 1 << 1 << false;
        QTest::newRow("Down in the last row") << "Down Down \"x Down" << "3,1=x" << 3 << 1 << false;
        QTest::newRow("Esc drops the edit") << "\"x Esc" << "1,1=a1" << 1 << 1 << false;
        QTest::newRow("a click on another cell commits") << "\"x click(2,2)" << "1,1=x;2,2=b2" << 2 << 2 << false;
        QTest::newRow("grid navigation") << "Right Down End Home PgDn" << "" << 3 << 1 << false;
        QTest::newRow("Tab and Shift+Tab on the grid") << "Tab Tab S-Tab" << "" << 1 << 2 << false;
        QTest::newRow("Shift+Tab on the grid in column 1") << "S-Tab" << "" << 1 << 1 << false;
        QTest::newRow("Tab on the grid in the last column") << "End Tab" << "" << 1 << 21 << false;
        QTest::newRow("double-click edits the cell") << "dbl(2,2) \"!" << "2,2=b2" << 2 << 2 << true;
        QTest::newRow("double-click, type, Enter") << "dbl(2,2) \"! Enter" << "2,2=b2!" << 2 << 2 << false;
    }

    void keyScript()
    {
        QFETCH(QString, script);
        QFETCH(QString, cells);
        const QString failed = playKeyScript(m_fx.grid(), script);
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("could not play ") + failed));
        for (const QString &check : cells.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString where = check.section(QLatin1Char('='), 0, 0);
            const QString expected = check.section(QLatin1Char('='), 1);
            const int r = where.section(QLatin1Char(','), 0, 0).toInt();
            const int c = where.section(QLatin1Char(','), 1).toInt();
            QVERIFY2(m_fx.grid().TextMatrix(r, c) == expected,
                     qPrintable(QStringLiteral("cell %1: %2 instead of %3").arg(where, m_fx.grid().TextMatrix(r, c), expected)));
        }
        QTEST(m_fx.grid().Row(), "row");
        QTEST(m_fx.grid().Col(), "col");
        QTEST(m_fx.editor().Visible(), "editing");
        QCOMPARE(m_fx.grid().Rows(), 4);
        QCOMPARE(m_fx.statusText(), QStringLiteral("行%1/3 列%2/21").arg(m_fx.grid().Row()).arg(m_fx.grid().Col()));
        if (!m_fx.editor().Visible())
            QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        else
            QCOMPARE(QApplication::focusWidget(), &m_fx.editor());
    }

    // Control characters typed on the grid start the editor like any other.
    void controlCharactersOpenTheEditor_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Backspace") << "Bksp" << QStringLiteral("\x08");
        QTest::newRow("Esc") << "Esc" << QStringLiteral("\x1b");
        QTest::newRow("a letter") << "\"k" << QStringLiteral("k");
    }

    void controlCharactersOpenTheEditor()
    {
        QFETCH(QString, key);
        QVERIFY(playKeyScript(m_fx.grid(), key).isEmpty());
        QVERIFY(m_fx.editor().Visible());
        QTEST(m_fx.editor().Text(), "text");
        QCOMPARE(m_fx.editor().SelStart(), 1);
        QCOMPARE(m_fx.form().EditRow, 1);
        QCOMPARE(m_fx.form().EditCol, 1);
    }

    // A character outside the Basic Multilingual Plane is one character typed.
    void characterBeyondBmpOpensTheEditor()
    {
        int keyAscii = 0x1F600;
        m_fx.form().MSFlexGrid1_KeyPress(keyAscii);
        QCOMPARE(keyAscii, 0);
        QCOMPARE(m_fx.editor().Text(), QStringLiteral("😀"));
        QCOMPARE(m_fx.editor().SelStart(), 2);
    }

    // A key on the grid while an old editor still shows drops that edit.
    void keyOnGridDropsStaleEditor()
    {
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("\"x")).isEmpty());
        m_fx.grid().SetFocus();
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("Right")).isEmpty());
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("a1"));
        QCOMPARE(m_fx.grid().Col(), 2);
    }

    // The editor takes a cell whole and gives it back whole, however long.
    void longCellsAreNeverShortened_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("added"); // what the script types at the end
        QTest::newRow("double-click, Enter") << "dbl(1,1) Enter" << QString();
        QTest::newRow("Enter, Enter") << "Enter Enter" << QString();
        QTest::newRow("double-click, type, Tab") << "dbl(1,1) \"xy Tab" << QStringLiteral("xy");
        QTest::newRow("double-click, Down") << "dbl(1,1) Down" << QString();
    }

    void longCellsAreNeverShortened()
    {
        QFETCH(QString, script);
        QFETCH(QString, added);
        QString longCell;
        for (int i = 0; longCell.size() < 100000; ++i)
            longCell += QStringLiteral("张伟%1,").arg(i);
        longCell.truncate(100000);
        m_fx.setContacts({{longCell, QStringLiteral("b1")}, {QStringLiteral("a2")}});
        m_fx.grid().SetFocus();
        m_fx.settle();
        QVERIFY(playKeyScript(m_fx.grid(), script).isEmpty());
        m_fx.settle();
        QCOMPARE(m_fx.grid().TextMatrix(1, 1).size(), longCell.size() + added.size());
        QVERIFY(m_fx.grid().TextMatrix(1, 1) == longCell + added);
    }

    // A Chinese word committed by an input method goes in whole.
    void inputMethodTextOpensTheEditor()
    {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("张三"));
        QCoreApplication::sendEvent(&m_fx.grid(), &commit);
        m_fx.settle();
        QVERIFY(m_fx.editor().Visible());
        QCOMPARE(m_fx.editor().Text(), QStringLiteral("张三"));
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("Enter")).isEmpty());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("张三"));
    }

    // With no contact the cursor stands on the header row: nothing may open
    // an editor there.
    void fixedCellsAreNeverEdited_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("typing") << "\"x Enter";
        QTest::newRow("Enter") << "Enter \"x Enter";
        QTest::newRow("double-click") << "dbl(0,2) \"x Enter";
    }

    void fixedCellsAreNeverEdited()
    {
        QFETCH(QString, script);
        m_fx.setContacts({});
        m_fx.grid().SetFocus();
        QCOMPARE(m_fx.grid().Row(), 0);
        QVERIFY(playKeyScript(m_fx.grid(), script).isEmpty());
        QVERIFY(!m_fx.editor().Visible());
        for (int c = 1; c <= 21; ++c)
            QVERIFY(!m_fx.grid().TextMatrix(0, c).contains(QLatin1Char('x')));
        QCOMPARE(m_fx.grid().TextMatrix(0, 1), QStringLiteral("姓(名)"));
    }

    void editorGeometry_data()
    {
        QTest::addColumn<int>("leftCol");
        QTest::addColumn<int>("topRow");
        QTest::addColumn<int>("col2Width");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("in view") << 1 << 1 << 1000 << 1570.0 << 600.0 << 970.0 << 240.0;
        QTest::newRow("scrolled past the cell") << 5 << 20 << 1000 << 570.0 << 330.0 << 970.0 << 240.0;
        QTest::newRow("column narrower than two pixels") << 1 << 1 << 20 << 1570.0 << 600.0 << 0.0 << 240.0;
    }

    void editorGeometry()
    {
        QFETCH(int, leftCol);
        QFETCH(int, topRow);
        QFETCH(int, col2Width);
        FlexGrid &grid = m_fx.grid();
        grid.setRows(200);
        grid.setColWidth(1, 1000);
        grid.setColWidth(2, col2Width);
        for (int r = 1; r < 200; ++r)
            grid.setRowHeight(r, 270);
        grid.setRow(2);
        grid.setCol(2);
        grid.setLeftCol(leftCol);
        grid.setTopRow(topRow);
        int enter = 13;
        m_fx.form().MSFlexGrid1_KeyPress(enter);
        TextBox &editor = m_fx.editor();
        QVERIFY(editor.Visible());
        QTEST(editor.Left(), "left");
        QTEST(editor.Top(), "top");
        QTEST(editor.Width(), "width");
        QTEST(editor.Height(), "height");
        QCOMPARE(grid.TopRow(), topRow);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Editing)
#include "tst_editing.moc"
