#include "ActiveWindow.h"

#include "platform/core/ProgramError.h"
#include "platform/runtime/KeyQueue.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

Q_DECLARE_METATYPE(QueuedKey)

namespace {

// A focusable widget that records every key it receives; a key press may run
// a reaction (queue more keys, move the focus) as a grid handler would.
class KeyRecorder : public QWidget
{
public:
    explicit KeyRecorder(QWidget *parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

    QList<int> pressed;
    QList<int> released;
    QStringList texts;
    std::function<void(int key)> onPress;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        pressed << event->key();
        texts << event->text();
        if (onPress)
            onPress(event->key());
    }
    void keyReleaseEvent(QKeyEvent *event) override { released << event->key(); }
};

QueuedKey key(int k, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
{
    return QueuedKey{k, modifiers, text};
}

} // namespace

// SendKeys: the text read into keystrokes, and their delivery after the
// handler that queued them, each to the control focused when its turn comes.
class tst_KeyQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void parseKeys_data();
    void parseKeys();
    void parseKeysRejects_data();
    void parseKeysRejects();
    void sendKeysWaitsForTheCurrentHandler();
    void sendKeysFromAKeyHandlerComeAfterTheQueue();
    void sendKeysFollowTheFocus();
    void userInputWaitsForQueuedKeys();
    void sendKeysWithoutFocusAreDropped();
    void sendKeysReachTheFocusControlOfAnInactiveWindow();

private:
    std::unique_ptr<QWidget> m_window;
    KeyRecorder *m_first = nullptr;
    KeyRecorder *m_second = nullptr;
    QtRuntime m_runtime{QStringList{QStringLiteral("fonaro")}};
};

// One active window with two key recorders, the first focused.
void tst_KeyQueue::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_first = new KeyRecorder;
    m_second = new KeyRecorder;
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    m_window->resize(200, 200);
    QVERIFY(showActive(*m_window));
    m_first->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_first);
}

void tst_KeyQueue::cleanup()
{
    m_runtime.DoEvents();
    m_window.reset();
}

void tst_KeyQueue::parseKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QueuedKey>>("keys");

    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    QTest::newRow("arrows") << "{up}{down}{left}{right}"
                            << QList<QueuedKey>{key(Qt::Key_Up), key(Qt::Key_Down), key(Qt::Key_Left),
                                                key(Qt::Key_Right)};
    QTest::newRow("any case") << "{UP}{Right}" << QList<QueuedKey>{key(Qt::Key_Up), key(Qt::Key_Right)};
    QTest::newRow("named keys")
        << "{tab}{enter}{esc}{home}{end}{pgup}{pgdn}{bs}{del}{ins}{f2}"
        << QList<QueuedKey>{key(Qt::Key_Tab),    key(Qt::Key_Return),   key(Qt::Key_Escape), key(Qt::Key_Home),
                            key(Qt::Key_End),    key(Qt::Key_PageUp),   key(Qt::Key_PageDown),
                            key(Qt::Key_Backspace), key(Qt::Key_Delete), key(Qt::Key_Insert), key(Qt::Key_F2)};
    QTest::newRow("repeat count") << "{left 3}"
                                  << QList<QueuedKey>{key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left)};
    QTest::newRow("plain characters")
        << "aB1 "
        << QList<QueuedKey>{key(Qt::Key_A, {}, "a"), key(Qt::Key_B, shift, "B"), key(Qt::Key_1, {}, "1"),
                            key(Qt::Key_Space, {}, " ")};
    QTest::newRow("Chinese character") << "张" << QList<QueuedKey>{key(Qt::Key_unknown, {}, "张")};
    QTest::newRow("tilde is Enter") << "x~" << QList<QueuedKey>{key(Qt::Key_X, {}, "x"), key(Qt::Key_Return)};
    QTest::newRow("braced literals")
        << "{+}{^}{%}{~}{(}{{}{}}"
        << QList<QueuedKey>{key(Qt::Key_Plus, {}, "+"),       key(Qt::Key_AsciiCircum, {}, "^"),
                            key(Qt::Key_Percent, {}, "%"),    key(Qt::Key_AsciiTilde, {}, "~"),
                            key(Qt::Key_ParenLeft, {}, "("), key(Qt::Key_BraceLeft, {}, "{"),
                            key(Qt::Key_BraceRight, {}, "}")};
    QTest::newRow("Shift+Tab is Backtab") << "+{tab}{tab}"
                                          << QList<QueuedKey>{key(Qt::Key_Backtab, shift), key(Qt::Key_Tab)};
    QTest::newRow("modifiers hold for one key")
        << "^c%{f4}+{right}{right}"
        << QList<QueuedKey>{key(Qt::Key_C, ctrl, QString(QChar(3))), key(Qt::Key_F4, alt), key(Qt::Key_Right, shift),
                            key(Qt::Key_Right)};
    QTest::newRow("modifiers over a group")
        << "+(ab)c" << QList<QueuedKey>{key(Qt::Key_A, shift, "a"), key(Qt::Key_B, shift, "b"), key(Qt::Key_C, {}, "c")};
    QTest::newRow("empty") << "" << QList<QueuedKey>{};
}

void tst_KeyQueue::parseKeys()
{
    QFETCH(QString, text);
    QTEST(::parseKeys(text), "keys");
}

void tst_KeyQueue::parseKeysRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown name") << "{nowhere}";
    QTest::newRow("empty braces") << "{}";
    QTest::newRow("unclosed brace") << "{left";
}

void tst_KeyQueue::parseKeysRejects()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ProgramError, ::parseKeys(text));
}

void tst_KeyQueue::sendKeysWaitsForTheCurrentHandler()
{
    m_runtime.SendKeys(QStringLiteral("{right}{left}"));
    QVERIFY(m_first->pressed.isEmpty());
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed, (QList<int>{Qt::Key_Right, Qt::Key_Left}));
    QCOMPARE(m_first->released, (QList<int>{Qt::Key_Right, Qt::Key_Left}));
    QCOMPARE(m_first->texts, (QStringList{QString(), QString()}));
    QVERIFY(m_second->pressed.isEmpty());
}

// A handler of the first key queues another: it runs after that handler has
// returned and after the keys queued before it.
void tst_KeyQueue::sendKeysFromAKeyHandlerComeAfterTheQueue()
{
    QList<int> seenWhileHandling;
    m_first->onPress = [&](int k) {
        if (k != Qt::Key_Right)
            return;
        m_runtime.SendKeys(QStringLiteral("{down}"));
        seenWhileHandling = m_first->pressed;
    };
    m_runtime.SendKeys(QStringLiteral("{right}{left}"));
    m_runtime.DoEvents();
    QCOMPARE(seenWhileHandling, QList<int>{Qt::Key_Right});
    QCOMPARE(m_first->pressed, (QList<int>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}));
}

// A key the user types before the queued keys had their turn (typed fast,
// it came in one batch with the key whose handler queued them) still comes
// after them, and goes to where they left the focus.
void tst_KeyQueue::userInputWaitsForQueuedKeys()
{
    m_first->onPress = [&](int k) {
        if (k == Qt::Key_Right)
            m_second->setFocus();
    };
    m_runtime.SendKeys(QStringLiteral("{left}{right}"));
    QTest::keyClick(m_first, Qt::Key_X);
    QCOMPARE(m_first->pressed, (QList<int>{Qt::Key_Left, Qt::Key_Right}));
    QCOMPARE(m_second->pressed, QList<int>{Qt::Key_X});
    QCOMPARE(m_second->released, QList<int>{Qt::Key_X});
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed.size() + m_second->pressed.size(), 3);
}

// Each key goes where the focus is when its turn comes; its release follows
// its press, even when the press moved the focus.
void tst_KeyQueue::sendKeysFollowTheFocus()
{
    m_first->onPress = [&](int) { m_second->setFocus(); };
    m_runtime.SendKeys(QStringLiteral("{up}{down}"));
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed, QList<int>{Qt::Key_Up});
    QCOMPARE(m_first->released, QList<int>{Qt::Key_Up});
    QCOMPARE(m_second->pressed, QList<int>{Qt::Key_Down});
    QCOMPARE(m_second->released, QList<int>{Qt::Key_Down});
}

void tst_KeyQueue::sendKeysWithoutFocusAreDropped()
{
    m_runtime.SendKeys(QStringLiteral("{up}"));
    m_window->hide();
    m_runtime.DoEvents();
    QVERIFY(!QApplication::focusWidget());
    QVERIFY(showActive(*m_window));
    m_first->setFocus();
    m_runtime.DoEvents();
    QVERIFY(m_first->pressed.isEmpty());
    QVERIFY(m_second->pressed.isEmpty());
}

// Before a window manager has passed the focus to the window (or where there
// is none), the keys go to the control that is focused inside it.
void tst_KeyQueue::sendKeysReachTheFocusControlOfAnInactiveWindow()
{
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::focusWidget());
    QCOMPARE(m_window->focusWidget(), m_first);
    m_runtime.SendKeys(QStringLiteral("{up}"));
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed, QList<int>{Qt::Key_Up});
}

QTEST_MAIN(tst_KeyQueue)
#include "tst_keyqueue.moc"
