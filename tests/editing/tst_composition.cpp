#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/CompositionHandOver.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTest>
#include <QTextCharFormat>

namespace {

// Delivers compositions as a platform input method does: always to the focus
// object of the moment. One kind, when the focus object changes, commits what
// is being composed to the object losing the focus and forgets its
// composition (as fcitx5's Qt frontend does); the other goes on composing
// in the new focus object (as ibus does).
class ScriptedInputMethod : public QObject
{
public:
    enum Kind { CommitsToOldFocus, KeepsComposing };

    explicit ScriptedInputMethod(Kind kind) : m_kind(kind), m_last(QGuiApplication::focusObject())
    {
        connect(qApp, &QGuiApplication::focusObjectChanged, this, &ScriptedInputMethod::focusChanged);
    }

    void compose(const QString &preedit)
    {
        m_preedit = preedit;
        QList<QInputMethodEvent::Attribute> attributes;
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline);
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1);
        QInputMethodEvent event(preedit, attributes);
        deliver(&event);
    }
    // Types the letters one by one, each growing the composition.
    void spell(const QString &letters)
    {
        for (qsizetype i = 1; i <= letters.size(); ++i)
            compose(m_preedit + letters.at(i - 1));
    }
    void commit(const QString &text)
    {
        m_preedit.clear();
        QInputMethodEvent event;
        event.setCommitString(text);
        deliver(&event);
    }
    // Esc in the input method: the composition goes, nothing is committed.
    void cancel()
    {
        m_preedit.clear();
        QInputMethodEvent event;
        deliver(&event);
    }
    // The input method lets the next key through and forgets its composition
    // without a word.
    void forget() { m_preedit.clear(); }
    // A key the input method does not take: it reaches the focus widget.
    static void passKey(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
        QCoreApplication::processEvents();
    }
    int strayCommits() const { return m_strayCommits; }

private:
    void deliver(QInputMethodEvent *event)
    {
        QObject *focus = QGuiApplication::focusObject();
        QVERIFY(focus);
        QCoreApplication::sendEvent(focus, event);
        QCoreApplication::processEvents();
    }
    void focusChanged(QObject *now)
    {
        QPointer<QObject> old = m_last;
        m_last = now;
        if (m_kind != CommitsToOldFocus || m_preedit.isEmpty() || !old)
            return;
        ++m_strayCommits;
        QInputMethodEvent event;
        event.setCommitString(m_preedit);
        m_preedit.clear();
        QCoreApplication::sendEvent(old, &event);
    }

    Kind m_kind;
    QPointer<QObject> m_last;
    QString m_preedit;
    int m_strayCommits = 0;
};

} // namespace

// Pinyin typed on a cell that is not being edited, through the input-method
// events Qt delivers, with both kinds of input method.
class tst_Composition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_fx.start();
        m_fx.grid().compositionHandOver().setQuietMilliseconds(50);
    }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("a1"), QStringLiteral("13900000001")},
                          {QStringLiteral("a2"), QStringLiteral("13900000002")},
                          {QStringLiteral("a3"), QStringLiteral("b3")}});
        m_fx.editor().setVisible(false);
        m_fx.grid().setRow(1);
        m_fx.grid().setCol(1);
        m_fx.grid().SetFocus();
        m_fx.settle();
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
    }

    void firstComposition_data() { kinds(); }
    // The whole composition shows in the editor; nothing of it reaches the
    // cell until the commit lands there, once; the editor then has the focus.
    void firstComposition()
    {
        QFETCH(int, kind);
        ScriptedInputMethod im{ScriptedInputMethod::Kind(kind)};
        QVERIFY(playKeyScript(m_fx.grid(), QStringLiteral("Right")).isEmpty());
        im.spell(QStringLiteral("zhongwen"));
        TextBox &editor = m_fx.editor();
        QVERIFY(editor.Visible());
        QCOMPARE(editor.Text(), QString());
        QCOMPARE(m_fx.form().EditCol, 2);
        QCOMPARE(m_fx.grid().TextMatrix(1, 2), QStringLiteral("13900000001"));
        // Laid out in the editor: its caret stands after the composed letters.
        const QRect caret = editor.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY2(caret.x() > 15, qPrintable(QString::number(caret.x())));
        // The input method asks the grid, which has the focus, and hears the
        // editor's answer in the grid's coordinates.
        QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImEnabled);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
        QVERIFY(query.value(Qt::ImEnabled).toBool());
        const QRect asked = query.value(Qt::ImCursorRectangle).toRect();
        QCOMPARE(asked.topLeft(), m_fx.grid().mapFromGlobal(editor.mapToGlobal(caret.topLeft())));

        im.commit(QStringLiteral("中文"));
        QCOMPARE(editor.Text(), QStringLiteral("中文"));
        QTRY_COMPARE(QApplication::focusWidget(), &editor);
        ScriptedInputMethod::passKey(Qt::Key_Return);
        QCOMPARE(m_fx.grid().TextMatrix(1, 2), QStringLiteral("中文"));
        QVERIFY(!editor.Visible());
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        QCOMPARE(im.strayCommits(), 0);
    }

    void keysRightAfterTheCommit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        for (int kind : {int(ScriptedInputMethod::CommitsToOldFocus), int(ScriptedInputMethod::KeepsComposing)}) {
            const char *name = kind == ScriptedInputMethod::CommitsToOldFocus ? "commits to old focus" : "keeps composing";
            QTest::addRow("%s, Enter", name) << kind << int(Qt::Key_Return) << 1 << 1;
            QTest::addRow("%s, Tab", name) << kind << int(Qt::Key_Tab) << 1 << 2;
            QTest::addRow("%s, Down", name) << kind << int(Qt::Key_Down) << 2 << 1;
        }
    }
    // Keys typed before the focus has gone over act in the editor, as they
    // would once it has: the text is written into the cell where typing began.
    void keysRightAfterTheCommit()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, col);
        ScriptedInputMethod im{ScriptedInputMethod::Kind(kind)};
        im.spell(QStringLiteral("beijing"));
        im.commit(QStringLiteral("北京"));
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        ScriptedInputMethod::passKey(Qt::Key(key));
        m_fx.settle();
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("北京"));
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.grid().Row(), row);
        QCOMPARE(m_fx.grid().Col(), col);
        QCOMPARE(im.strayCommits(), 0);
    }

    void compositionsInARow_data() { kinds(); }
    // Fast typing: the next composition starts before the focus has gone
    // over, and another once it has; each lands once, in order.
    void compositionsInARow()
    {
        QFETCH(int, kind);
        ScriptedInputMethod im{ScriptedInputMethod::Kind(kind)};
        im.spell(QStringLiteral("zhongwen"));
        im.commit(QStringLiteral("中文"));
        im.spell(QStringLiteral("nihao"));
        im.commit(QStringLiteral("你好"));
        QTRY_COMPARE(QApplication::focusWidget(), &m_fx.editor());
        // A second composition in the open editor.
        im.spell(QStringLiteral("shijie"));
        QCOMPARE(m_fx.editor().Text(), QStringLiteral("中文你好"));
        im.commit(QStringLiteral("世界"));
        ScriptedInputMethod::passKey(Qt::Key_Return);
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("中文你好世界"));
        QCOMPARE(im.strayCommits(), 0);
    }

    void escDuringTheComposition_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("keyReachesEditor");
        QTest::newRow("commits to old focus, the input method takes Esc") << int(ScriptedInputMethod::CommitsToOldFocus) << false;
        QTest::newRow("keeps composing, the input method takes Esc") << int(ScriptedInputMethod::KeepsComposing) << false;
        QTest::newRow("commits to old focus, Esc reaches the grid") << int(ScriptedInputMethod::CommitsToOldFocus) << true;
        QTest::newRow("keeps composing, Esc reaches the grid") << int(ScriptedInputMethod::KeepsComposing) << true;
    }
    // Esc during the first composition: the cell keeps its text, the editor
    // closes, the grid has the focus, and the next keys write nothing.
    void escDuringTheComposition()
    {
        QFETCH(int, kind);
        QFETCH(bool, keyReachesEditor);
        ScriptedInputMethod im{ScriptedInputMethod::Kind(kind)};
        m_fx.grid().setRow(2);
        m_fx.grid().setCol(2);
        im.spell(QStringLiteral("ni"));
        QVERIFY(m_fx.editor().Visible());
        if (keyReachesEditor) {
            im.forget();
            ScriptedInputMethod::passKey(Qt::Key_Escape);
        }
        else
            im.cancel();
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape})
            ScriptedInputMethod::passKey(key);
        m_fx.settle();
        QCOMPARE(m_fx.grid().TextMatrix(2, 2), QStringLiteral("13900000002"));
        QCOMPARE(im.strayCommits(), 0);
    }

    // The focus leaves while the first composition goes on (a click into the
    // editor): what the input method commits on the way lands in the editor.
    void focusLeavesDuringTheComposition()
    {
        ScriptedInputMethod im(ScriptedInputMethod::CommitsToOldFocus);
        im.spell(QStringLiteral("wang"));
        TextBox &editor = m_fx.editor();
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(2, editor.height() / 2));
        m_fx.settle();
        QCOMPARE(QApplication::focusWidget(), &editor);
        QVERIFY(editor.Visible());
        QCOMPARE(editor.Text(), QStringLiteral("wang"));
        ScriptedInputMethod::passKey(Qt::Key_Return);
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("wang"));
    }

    // No composition opens an editor over a header cell.
    void compositionOnTheHeaderRow()
    {
        m_fx.setContacts({});
        m_fx.grid().SetFocus();
        ScriptedInputMethod im(ScriptedInputMethod::CommitsToOldFocus);
        im.spell(QStringLiteral("zh"));
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(QApplication::focusWidget(), &m_fx.grid());
        im.cancel();
    }

private:
    static void kinds()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("commits to old focus") << int(ScriptedInputMethod::CommitsToOldFocus);
        QTest::newRow("keeps composing") << int(ScriptedInputMethod::KeepsComposing);
    }

    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Composition)
#include "tst_composition.moc"
