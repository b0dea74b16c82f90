#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "editing/model/ClipboardHtml.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include "editing/ListHistory.h"

// Copy, cut, paste and clear on the grid through the Edit menu's keys, and
// the same keys inside the open editor.
class tst_Clipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("张三"), QStringLiteral("a\tb"), QStringLiteral("x")},
                          {QStringLiteral("李四"), QStringLiteral("说\"好\""), QStringLiteral("y")},
                          {QStringLiteral("王五"), QStringLiteral("街道\r\n1号"), QStringLiteral("z")}});
        m_fx.form().history->reset();
        m_fx.grid().SetFocus();
        QGuiApplication::clipboard()->clear();
        m_fx.settle();
    }

    void editMenu()
    {
        QStringList items;
        for (QAction *a : m_fx.form().mnEdit->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + QLatin1Char('|') + QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText));
        QCOMPARE(items, QStringList({QStringLiteral("撤销(&U)|Ctrl+Z"), QStringLiteral("重做(&R)|Ctrl+Y; Ctrl+Shift+Z"),
                                     QStringLiteral("-"), QStringLiteral("剪切(&T)|Ctrl+X"),
                                     QStringLiteral("复制(&C)|Ctrl+C"), QStringLiteral("粘贴(&P)|Ctrl+V"),
                                     QStringLiteral("删除内容(&D)|Del"), QStringLiteral("-"),
                                     QStringLiteral("查找...(&F)|Ctrl+F"), QStringLiteral("查找下一个(&N)|F3"),
                                     QStringLiteral("查找上一个(&V)|Shift+F3"), QStringLiteral("替换...(&H)|Ctrl+H"),
                                     QStringLiteral("-"),
                                     QStringLiteral("添加行(&I)|Ctrl+Ins; Ctrl++"), QStringLiteral("删除行(&L)|Ctrl+Del; Ctrl+-"),
                                     QStringLiteral("复制行(&W)|Ctrl+D"), QStringLiteral("-"),
                                     QStringLiteral("排序...(&O)|Ctrl+Alt+S"), QStringLiteral("按当前列升序(&A)|Ctrl+Shift+Up"),
                                     QStringLiteral("按当前列降序(&Z)|Ctrl+Shift+Down"), QStringLiteral("-"),
                                     QStringLiteral("插入联系人(&G)|Ctrl+Shift+Ins"),
                                     QStringLiteral("删除选中的联系人(&K)|Ctrl+Shift+Del"),
                                     QStringLiteral("筛选...(&S)|Ctrl+Shift+L"), QStringLiteral("显示全部联系人(&Q)|")}));
    }

    void copy_data()
    {
        QTest::addColumn<QRect>("block"); // left, top, right, bottom in grid indexes
        QTest::addColumn<QString>("text");
        QTest::newRow("the current cell") << QRect(QPoint(1, 1), QPoint(1, 1)) << QStringLiteral("张三");
        QTest::newRow("a cell with a Tab") << QRect(QPoint(2, 1), QPoint(2, 1)) << QStringLiteral("\"a\tb\"");
        QTest::newRow("a block") << QRect(QPoint(1, 1), QPoint(3, 3))
                                 << QStringLiteral("张三\t\"a\tb\"\tx\r\n李四\t\"说\"\"好\"\"\"\ty\r\n王五\t\"街道\r\n1号\"\tz");
        QTest::newRow("selected upwards") << QRect(QPoint(3, 3), QPoint(1, 2)) << QStringLiteral("李四\t\"说\"\"好\"\"\"\ty\r\n王五\t\"街道\r\n1号\"\tz");
    }

    void copy()
    {
        QFETCH(QRect, block);
        select(block);
        QTest::keyClick(&m_fx.grid(), Qt::Key_C, Qt::ControlModifier);
        QTEST(QGuiApplication::clipboard()->text(), "text");
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.form().history->stepCount(), 0);
    }

    // Copied elsewhere and pasted back, every cell comes back as it was.
    void copyAndPasteBack()
    {
        select(QRect(QPoint(1, 1), QPoint(3, 3)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_C, Qt::ControlModifier);
        const QList<QStringList> before = {m_fx.contact(1), m_fx.contact(2), m_fx.contact(3)};
        select(QRect(QPoint(5, 2), QPoint(5, 2)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_fx.grid().Rows(), 5);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                QCOMPARE(m_fx.grid().TextMatrix(r + 2, c + 5), before[r][c]);
        }
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2", "3", "4"}));
    }

    // A copied column whose last cell is empty empties that cell's target too.
    void columnEndingEmptyPastesWhole()
    {
        m_fx.grid().setTextMatrix(1, 4, QStringLiteral("p"));
        m_fx.grid().setTextMatrix(2, 4, QStringLiteral("q"));
        select(QRect(QPoint(4, 1), QPoint(4, 3)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_C, Qt::ControlModifier);
        select(QRect(QPoint(3, 1), QPoint(3, 1)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        m_fx.settle();
        verifyCells(QStringLiteral("1,3=p;2,3=q;3,3=;3,2=街道\r\n1号"));
        QCOMPARE(m_fx.grid().Rows(), 4);
    }

    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at"); // col, row
        QTest::addColumn<QString>("cells"); // "r,c=text;..."
        QTest::addColumn<int>("rows");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QString>("status");
        QTest::newRow("one value") << QStringLiteral("新") << QPoint(2, 2) << "2,2=新;2,1=李四;2,3=y" << 4
                                   << QRect(QPoint(2, 2), QPoint(2, 2)) << "行2/3 列2/21";
        QTest::newRow("a spreadsheet block, CR LF at the end")
            << QStringLiteral("p\tq\r\nr\ts\r\n") << QPoint(1, 2) << "2,1=p;2,2=q;3,1=r;3,2=s;2,3=y;1,1=张三" << 4
            << QRect(QPoint(1, 2), QPoint(2, 3)) << "行2/3 列1/21";
        QTest::newRow("rows added at the end")
            << QStringLiteral("p\nq\nr\ns") << QPoint(3, 2) << "2,3=p;3,3=q;4,3=r;5,3=s;4,0=4;5,0=5;4,1=;3,1=王五" << 6
            << QRect(QPoint(3, 2), QPoint(3, 5)) << "行2/5 列3/21";
        QTest::newRow("quoted cells from a spreadsheet")
            << QStringLiteral("\"多\n行\"\t\"有\"\"引号\"\"\"") << QPoint(1, 1) << "1,1=多\n行;1,2=有\"引号\"" << 4
            << QRect(QPoint(1, 1), QPoint(2, 1)) << "行1/3 列1/21";
        QTest::newRow("fields past column 21 are dropped")
            << QStringLiteral("1\t2\t3\t4\r\n5\t6\t7\t8") << QPoint(20, 3) << "3,20=1;3,21=2;4,20=5;4,21=6;4,0=4" << 5
            << QRect(QPoint(20, 3), QPoint(21, 4)) << "行3/4 列20/21  有 4 个字段超出第 21 列，未粘贴";
        QTest::newRow("from the last column")
            << QStringLiteral("a\tb") << QPoint(21, 1) << "1,21=a" << 4
            << QRect(QPoint(21, 1), QPoint(21, 1)) << "行1/3 列21/21  有 1 个字段超出第 21 列，未粘贴";
    }

    void paste()
    {
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(QString, cells);
        QGuiApplication::clipboard()->setText(text);
        select(QRect(at, at));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        m_fx.settle();
        verifyCells(cells);
        QTEST(m_fx.grid().Rows(), "rows");
        QCOMPARE(m_fx.grid().Cols(), 22);
        QTEST(selection(), "selection");
        QTEST(m_fx.statusText(), "status");
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.form().history->stepCount(), 1);
    }

    // On an empty list the paste becomes the contacts.
    void pasteIntoAnEmptyList()
    {
        m_fx.setContacts({});
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.contact(1), QStringList({"a", "b"}));
        QCOMPARE(m_fx.contact(2), QStringList({"c", "d"}));
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2"}));
        QCOMPARE(m_fx.grid().TextMatrix(0, 1), QStringLiteral("姓(名)"));
    }

    void oneValueFillsTheSelection()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("同\r\n"));
        select(QRect(QPoint(2, 1), QPoint(3, 2)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        verifyCells(QStringLiteral("1,2=同;1,3=同;2,2=同;2,3=同;1,1=张三;3,2=街道\r\n1号;1,4="));
        QCOMPARE(m_fx.grid().Rows(), 4);
        QCOMPARE(selection(), QRect(QPoint(2, 1), QPoint(3, 2)));
    }

    // A copy offers an HTML table and gnumeric's range beside the text, for
    // spreadsheets.
    void copyOffersHtml()
    {
        select(QRect(QPoint(1, 2), QPoint(3, 3)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasHtml());
        QCOMPARE(ClipboardHtml::decode(data->html()),
                 std::vector<QStringList>({{QStringLiteral("李四"), QStringLiteral("说\"好\""), QStringLiteral("y")},
                                           {QStringLiteral("王五"), QStringLiteral("街道\n1号"), QStringLiteral("z")}}));
        QVERIFY(data->html().contains(QStringLiteral("mso-number-format")));
        QVERIFY(data->data(QStringLiteral("application/x-gnumeric")).contains("ValueType=\"60\">李四</gnm:Cell>"));
    }

    // A spreadsheet's copy: its HTML keeps a cell of two lines whole, where
    // its text would have split the row.
    void pasteReadsASpreadsheetsHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cells");
        QTest::newRow("a cell with a line break")
            << QStringLiteral("<table><tr><td>0571</td><td>第一行<br>第二行</td></tr></table>")
            << QStringLiteral("0571\t第一行\n第二行") << "2,1=0571;2,2=第一行\n第二行;3,1=王五;3,2=街道\r\n1号";
        QTest::newRow("no table: the text") << QStringLiteral("<p>x</p>") << QStringLiteral("a\tb")
                                            << "2,1=a;2,2=b;3,1=王五";
    }

    void pasteReadsASpreadsheetsHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, cells);
        auto *data = new QMimeData;
        data->setHtml(html);
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        select(QRect(QPoint(1, 2), QPoint(1, 2)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_V, Qt::ControlModifier);
        verifyCells(cells);
        QCOMPARE(m_fx.grid().Rows(), 4);
    }

    void cutCopiesAndEmpties()
    {
        select(QRect(QPoint(1, 2), QPoint(2, 3)));
        QTest::keyClick(&m_fx.grid(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("李四\t\"说\"\"好\"\"\"\r\n王五\t\"街道\r\n1号\""));
        verifyCells(QStringLiteral("2,1=;2,2=;3,1=;3,2=;2,3=y;3,3=z;1,1=张三"));
        QCOMPARE(m_fx.grid().Rows(), 4);
        QCOMPARE(m_fx.form().history->undoText(), QStringLiteral("剪切"));
    }

    // Delete empties the selected cells and never removes a row.
    void deleteClearsTheCells_data()
    {
        QTest::addColumn<QRect>("block");
        QTest::addColumn<QString>("cells");
        QTest::newRow("the current cell") << QRect(QPoint(2, 2), QPoint(2, 2)) << "2,2=;2,1=李四;2,3=y";
        QTest::newRow("whole rows") << QRect(QPoint(1, 1), QPoint(21, 3)) << "1,1=;2,2=;3,3=;1,0=1;3,0=3";
    }

    void deleteClearsTheCells()
    {
        QFETCH(QRect, block);
        QFETCH(QString, cells);
        select(block);
        QTest::keyClick(&m_fx.grid(), Qt::Key_Delete);
        verifyCells(cells);
        QCOMPARE(m_fx.grid().Rows(), 4);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.form().history->stepCount(), 1);
    }

    // Inside the open editor the keys are the text box's own.
    void editorKeepsItsKeys()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("粘"));
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("Enter")).isEmpty());
        TextBox &editor = m_fx.editor();
        QCOMPARE(editor.Text(), QStringLiteral("张三"));
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor.Text(), QStringLiteral("张三粘"));
        editor.selectAll();
        QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("张三粘"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.Text(), QStringLiteral("张三"));
        editor.setSelStart(0);
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(editor.Text(), QStringLiteral("三"));
        QVERIFY(editor.Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("张三"));
        QCOMPARE(m_fx.grid().Rows(), 4);
        QCOMPARE(m_fx.form().history->stepCount(), 0);
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("Enter")).isEmpty());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("三"));
    }

    // A key that reaches the grid without Qt's shortcut handling (the window
    // was not yet active) still runs its menu command and types nothing.
    void shortcutsOfAnInactiveWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << "张三" << 0;
        QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << int(Qt::ControlModifier) << "\x13" << "" << 1;
        QTest::newRow("Ctrl+B is nothing") << int(Qt::Key_B) << int(Qt::ControlModifier) << "\x02" << "" << 0;
    }

    void shortcutsOfAnInactiveWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCoreApplication::sendEvent(&m_fx.grid(), &press);
        m_fx.settle();
        QTEST(QGuiApplication::clipboard()->text(), "clipboard");
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("张三"));
        m_fx.runtime().dialogs.clear();
    }

    void mnemonicOfAnInactiveWindow()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier, QStringLiteral("e"));
        QCoreApplication::sendEvent(&m_fx.grid(), &press);
        m_fx.settle();
        QTRY_VERIFY(m_fx.form().mnEdit->isVisible());
        m_fx.form().mnEdit->close();
        m_fx.settle();
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("张三"));
    }

private:
    void select(const QRect &block)
    {
        FlexGrid &grid = m_fx.grid();
        grid.setRow(block.top());
        grid.setCol(block.left());
        grid.setRowSel(block.bottom());
        grid.setColSel(block.right());
        grid.SetFocus();
    }

    QRect selection()
    {
        FlexGrid &grid = m_fx.grid();
        return QRect(QPoint(grid.Col(), grid.Row()), QPoint(grid.ColSel(), grid.RowSel()));
    }

    void verifyCells(const QString &cells)
    {
        for (const QString &check : cells.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString where = check.section(QLatin1Char('='), 0, 0);
            const QString expected = check.section(QLatin1Char('='), 1);
            const int r = where.section(QLatin1Char(','), 0, 0).toInt();
            const int c = where.section(QLatin1Char(','), 1).toInt();
            QVERIFY2(m_fx.grid().TextMatrix(r, c) == expected,
                     qPrintable(QStringLiteral("cell %1: %2 instead of %3").arg(where, m_fx.grid().TextMatrix(r, c), expected)));
        }
    }

    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Clipboard)
#include "tst_clipboard.moc"
