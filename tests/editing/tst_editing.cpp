#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include "editing/ListHistory.h"

namespace {

bool containsControl(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The text with control characters spelled out, for failure messages.
QString visible(const QString &text)
{
    QString out;
    for (QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return out;
}

void sendCommit(QWidget *target, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

} // namespace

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
        QTest::addColumn<KeySteps>("steps");
        const std::optional<QString> hidden;

        QTest::newRow("type and Enter") << KeySteps{{"\"xy", 1, 1, "xy", "1,1=a1"}, {"Enter", 1, 1, hidden, "1,1=xy;1,2=b1"}};
        QTest::newRow("typing replaces the text") << KeySteps{{"\"q", 1, 1, "q", "1,1=a1"}};
        QTest::newRow("Enter edits the text at its end")
            << KeySteps{{"Enter", 1, 1, "a1"}, {"\"z", 1, 1, "a1z", "1,1=a1"}, {"Enter", 1, 1, hidden, "1,1=a1z"}};
        QTest::newRow("Enter on an unchanged text") << KeySteps{{"Enter", 1, 1, "a1"}, {"Enter", 1, 1, hidden, "1,1=a1"}};
        QTest::newRow("an emptied box empties the cell")
            << KeySteps{{"Enter", 1, 1, "a1"}, {"Bksp", 1, 1, "a"}, {"Bksp", 1, 1, "", "1,1=a1"}, {"Enter", 1, 1, hidden, "1,1="}};
        QTest::newRow("several cells in a row")
            << KeySteps{{"\"x", 1, 1, "x"}, {"Tab", 1, 2, hidden, "1,1=x"}, {"\"y", 1, 2, "y"},
                        {"Tab", 1, 3, hidden, "1,2=y"}, {"\"z", 1, 3, "z"}, {"Enter", 1, 3, hidden, "1,1=x;1,2=y;1,3=z"}};
        QTest::newRow("Tab in the first column") << KeySteps{{"\"x", 1, 1, "x"}, {"Tab", 1, 2, hidden, "1,1=x"}};
        QTest::newRow("Tab in a middle column")
            << KeySteps{{"Right Right", 1, 3, hidden}, {"\"x", 1, 3, "x"}, {"Tab", 1, 4, hidden, "1,3=x"}};
        QTest::newRow("Tab in the last column")
            << KeySteps{{"End", 1, 21, hidden}, {"\"x", 1, 21, "x"}, {"Tab", 1, 21, hidden, "1,21=x"}};
        QTest::newRow("Shift+Tab in the first column") << KeySteps{{"\"x", 1, 1, "x"}, {"S-Tab", 1, 1, hidden, "1,1=x"}};
        QTest::newRow("Shift+Tab in a middle column")
            << KeySteps{{"Right Right", 1, 3, hidden}, {"\"x", 1, 3, "x"}, {"S-Tab", 1, 2, hidden, "1,3=x"}};
        QTest::newRow("Shift+Tab in the last column")
            << KeySteps{{"End", 1, 21, hidden}, {"\"x", 1, 21, "x"}, {"S-Tab", 1, 21, hidden, "1,21=x"}};
        QTest::newRow("Ctrl+Shift+Tab goes right") << KeySteps{{"\"x", 1, 1, "x"}, {"CS-Tab", 1, 2, hidden, "1,1=x"}};
        QTest::newRow("Down commits and moves") << KeySteps{{"\"x", 1, 1, "x"}, {"Down", 2, 1, hidden, "1,1=x;2,1=a2"}};
        QTest::newRow("Up commits and moves")
            << KeySteps{{"Down", 2, 1, hidden}, {"\"x", 2, 1, "x"}, {"Up", 1, 1, hidden, "2,1=x;1,1=a1"}};
        QTest::newRow("Up in the first row") << KeySteps{{"\"x", 1, 1, "x"}, {"Up", 1, 1, hidden, "1,1=x"}};
        QTest::newRow("Down in the last row")
            << KeySteps{{"Down Down", 3, 1, hidden}, {"\"x", 3, 1, "x"}, {"Down", 3, 1, hidden, "3,1=x"}};
        QTest::newRow("Esc drops the edit") << KeySteps{{"\"x", 1, 1, "x"}, {"Esc", 1, 1, hidden, "1,1=a1"}};
        QTest::newRow("a click on another cell commits")
            << KeySteps{{"\"x", 1, 1, "x"}, {"click(2,2)", 2, 2, hidden, "1,1=x;2,2=b2"}};
        QTest::newRow("grid navigation")
            << KeySteps{{"Right", 1, 2, hidden}, {"Down", 2, 2, hidden}, {"End", 2, 21, hidden},
                        {"Home", 2, 1, hidden}, {"PgDn", 3, 1, hidden}};
        QTest::newRow("Tab and Shift+Tab on the grid")
            << KeySteps{{"Tab", 1, 2, hidden}, {"Tab", 1, 3, hidden}, {"S-Tab", 1, 2, hidden}};
        QTest::newRow("Shift+Tab on the grid in column 1") << KeySteps{{"S-Tab", 1, 1, hidden}};
        QTest::newRow("Tab on the grid in the last column") << KeySteps{{"End", 1, 21, hidden}, {"Tab", 1, 21, hidden}};
        QTest::newRow("Backspace opens the editor empty")
            << KeySteps{{"Bksp", 1, 1, "", "1,1=a1"}, {"\"n", 1, 1, "n"}, {"Enter", 1, 1, hidden, "1,1=n"}};
        QTest::newRow("Backspace and Enter empty the cell") << KeySteps{{"Bksp", 1, 1, ""}, {"Enter", 1, 1, hidden, "1,1="}};
        QTest::newRow("Esc on the grid does nothing")
            << KeySteps{{"Esc", 1, 1, hidden, "1,1=a1"}, {"Enter", 1, 1, "a1"}, {"Esc", 1, 1, hidden, "1,1=a1"}};
        QTest::newRow("F2 edits the text at its end")
            << KeySteps{{"Right F2", 1, 2, "b1"}, {"\"!", 1, 2, "b1!", "1,2=b1"}, {"Enter", 1, 2, hidden, "1,2=b1!"}};
        QTest::newRow("double-click, type, Enter")
            << KeySteps{{"dbl(2,2)", 2, 2, "b2"}, {"\"!", 2, 2, "b2!", "2,2=b2"}, {"Enter", 2, 2, hidden, "2,2=b2!"}};
    }

    void keyScript()
    {
        QFETCH(KeySteps, steps);
        const QString failure = playKeySteps(m_fx, steps);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_fx.grid().Rows(), 4);
    }

    // Every key that carries a control character, as a real keyboard sends
    // it (Ctrl+C arrives with the text U+0003), pressed on the grid and in the
    // open editor, then whatever commits: no cell may hold a control
    // character afterwards, and no dialog or box may have been left waiting.
    void noKeyTypesAControlCharacter_data()
    {
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("then");
        struct Extra { const char *name; Qt::Key key; Qt::KeyboardModifiers mods; char16_t code; };
        const Extra extras[] = {
            {"Esc", Qt::Key_Escape, Qt::NoModifier, 0x1b},
            {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 0x08},
            {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 0x7f},
            {"Delete", Qt::Key_Delete, Qt::NoModifier, 0x7f},
            {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, 0x1b},
            {"Ctrl+]", Qt::Key_BracketRight, Qt::ControlModifier, 0x1d},
            {"Ctrl+\\", Qt::Key_Backslash, Qt::ControlModifier, 0x1c},
            {"Ctrl+@", Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, 0x00},
            {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, 0x00},
            {"Ctrl+Alt+A", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 0x01},
            {"Alt+Q", Qt::Key_Q, Qt::AltModifier, u'q'},
            {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, u'1'},
        };
        for (bool inEditor : {false, true}) {
            const char *where = inEditor ? "editor" : "grid";
            for (const char *then : {"Enter", "Tab", "Down"}) {
                for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
                    const QChar letter(u'A' + (k - Qt::Key_A));
                    const QString code(QChar(char16_t(k - Qt::Key_A + 1)));
                    QTest::addRow("%s: Ctrl+%c, %s", where, char(letter.unicode()), then)
                        << inEditor << k << int(Qt::ControlModifier) << code << QString::fromLatin1(then);
                    QTest::addRow("%s: Ctrl+Shift+%c, %s", where, char(letter.unicode()), then)
                        << inEditor << k << int(Qt::ControlModifier | Qt::ShiftModifier) << code
                        << QString::fromLatin1(then);
                }
                for (const Extra &e : extras)
                    QTest::addRow("%s: %s, %s", where, e.name, then)
                        << inEditor << int(e.key) << int(e.mods) << QString(QChar(e.code)) << QString::fromLatin1(then);
            }
        }
    }

    void noKeyTypesAControlCharacter()
    {
        QFETCH(bool, inEditor);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, then);
        QGuiApplication::clipboard()->setText(QStringLiteral("p"));
        if (inEditor) {
            QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("\"x")).isEmpty());
            QVERIFY(m_fx.editor().hasFocus());
        }
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        m_fx.settle();
        QVERIFY2(!containsControl(m_fx.editor().Text()) || !m_fx.editor().Visible(),
                 qPrintable(QStringLiteral("the editor holds ") + visible(m_fx.editor().Text())));
        QVERIFY(playKeyScript(m_fx.grid(), then).isEmpty());
        FlexGrid &grid = m_fx.grid();
        for (int r = 0; r < grid.Rows(); ++r) {
            for (int c = 0; c < grid.Cols(); ++c)
                QVERIFY2(!containsControl(grid.TextMatrix(r, c)),
                         qPrintable(QStringLiteral("cell %1,%2 holds %3").arg(r).arg(c).arg(visible(grid.TextMatrix(r, c)))));
        }
        m_fx.form().history->reset();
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
        QString failure = playKeySteps(m_fx, {{"\"x", 1, 1, "x"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_fx.grid().SetFocus();
        failure = playKeySteps(m_fx, {{"Right", 1, 2, {}, "1,1=a1"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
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
        const QString failure = playKeySteps(m_fx, {{"Enter", 1, 1, {}, "1,1=张三"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A commit that starts the next composition in the same event.
    void commitWithTheNextComposition()
    {
        QInputMethodEvent event(QStringLiteral("san"), {});
        event.setCommitString(QStringLiteral("张"));
        QCoreApplication::sendEvent(&m_fx.grid(), &event);
        m_fx.settle();
        QVERIFY(m_fx.editor().Visible());
        QCOMPARE(m_fx.editor().Text(), QStringLiteral("张"));
        sendCommit(&m_fx.editor(), QStringLiteral("三"));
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
