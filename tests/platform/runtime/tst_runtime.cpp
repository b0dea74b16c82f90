#include "platform/runtime/KeyQueue.h"
#include "platform/runtime/QtFileDialog.h"
#include "platform/runtime/QtMessageBox.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/core/ProgramError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

Q_DECLARE_METATYPE(QueuedKey)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)

namespace {

using Buttons = QList<QMessageBox::StandardButton>;

// Runs `action` on the modal window once it is up, from inside its own event
// loop, so exec() can be answered as a user would. Waits by event-loop turns.
void whenModalShows(std::function<void(QWidget *)> action, int turnsLeft = 200)
{
    QTimer::singleShot(0, [action, turnsLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            action(modal);
        else if (turnsLeft > 0)
            whenModalShows(action, turnsLeft - 1);
    });
}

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

class tst_Runtime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void messageBoxLayout_data();
    void messageBoxLayout();
    void messageBoxAnswer_data();
    void messageBoxAnswer();
    void shownMessageBox_data();
    void shownMessageBox();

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

    void command_data();
    void command();
    void fileExists_data();
    void fileExists();
    void startProgram();
    void mousePointer();

    void nameFilters_data();
    void nameFilters();
    void fileDialogOpen();
    void fileDialogSaveDoesNotAskToReplace();
    void fileDialogCancelled();

private:
    std::unique_ptr<QWidget> m_window;
    KeyRecorder *m_first = nullptr;
    KeyRecorder *m_second = nullptr;
    QtRuntime m_runtime{QStringList{QStringLiteral("fonaro")}};
};

void tst_Runtime::initTestCase()
{
    QVERIFY2(QtRuntime::installTranslations(*qApp), "qtbase_zh_CN is not installed (qt6-translations-l10n)");
}

// One active window with two key recorders, the first focused.
void tst_Runtime::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_first = new KeyRecorder;
    m_second = new KeyRecorder;
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    m_window->resize(200, 200);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_first->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_first);
}

void tst_Runtime::cleanup()
{
    m_runtime.DoEvents();
    m_window.reset();
}

void tst_Runtime::messageBoxLayout_data()
{
    using B = QMessageBox;
    QTest::addColumn<int>("style");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("escapeButton");
    QTest::addColumn<bool>("stayOnTop");

    QTest::newRow("0 OK") << 0 << Buttons{B::Ok} << B::NoIcon << B::Ok << B::Ok << false;
    QTest::newRow("1 OK/Cancel") << 1 << Buttons{B::Ok, B::Cancel} << B::NoIcon << B::Ok << B::Cancel << false;
    QTest::newRow("2 Abort/Retry/Ignore") << 2 << Buttons{B::Abort, B::Retry, B::Ignore} << B::NoIcon << B::Abort
                                          << B::Abort << false;
    QTest::newRow("3 Yes/No/Cancel, no icon") << 3 << Buttons{B::Yes, B::No, B::Cancel} << B::NoIcon << B::Yes
                                              << B::Cancel << false;
    QTest::newRow("4 Yes/No") << 4 << Buttons{B::Yes, B::No} << B::NoIcon << B::Yes << B::No << false;
    QTest::newRow("5 Retry/Cancel") << 5 << Buttons{B::Retry, B::Cancel} << B::NoIcon << B::Retry << B::Cancel
                                    << false;
    QTest::newRow("6 unknown buttons: OK") << 6 << Buttons{B::Ok} << B::NoIcon << B::Ok << B::Ok << false;
    QTest::newRow("16 OK, stop icon") << 16 << Buttons{B::Ok} << B::Critical << B::Ok << B::Ok << false;
    QTest::newRow("36 Yes/No, question") << 36 << Buttons{B::Yes, B::No} << B::Question << B::Yes << B::No << false;
    QTest::newRow("48 warning") << 48 << Buttons{B::Ok} << B::Warning << B::Ok << B::Ok << false;
    QTest::newRow("64 information") << 64 << Buttons{B::Ok} << B::Information << B::Ok << B::Ok << false;
    QTest::newRow("80 no such icon") << 80 << Buttons{B::Ok} << B::NoIcon << B::Ok << B::Ok << false;
    QTest::newRow("259 second is default") << 259 << Buttons{B::Yes, B::No, B::Cancel} << B::NoIcon << B::No
                                           << B::Cancel << false;
    QTest::newRow("515 third is default") << 515 << Buttons{B::Yes, B::No, B::Cancel} << B::NoIcon << B::Cancel
                                          << B::Cancel << false;
    QTest::newRow("516 third of two: first") << 516 << Buttons{B::Yes, B::No} << B::NoIcon << B::Yes << B::No
                                             << false;
    QTest::newRow("769 fourth of two: first") << 769 << Buttons{B::Ok, B::Cancel} << B::NoIcon << B::Ok
                                              << B::Cancel << false;
    QTest::newRow("4112 stop icon, system-modal") << 4112 << Buttons{B::Ok} << B::Critical << B::Ok << B::Ok
                                                  << true;
}

void tst_Runtime::messageBoxLayout()
{
    QFETCH(int, style);
    const MessageBoxLayout layout = ::messageBoxLayout(style);
    QTEST(layout.buttons, "buttons");
    QTEST(layout.icon, "icon");
    QTEST(layout.defaultButton, "defaultButton");
    QTEST(layout.escapeButton, "escapeButton");
    QTEST(layout.stayOnTop, "stayOnTop");
}

void tst_Runtime::messageBoxAnswer_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << QMessageBox::Ok << 1;
    QTest::newRow("Cancel") << QMessageBox::Cancel << 2;
    QTest::newRow("Abort") << QMessageBox::Abort << 3;
    QTest::newRow("Retry") << QMessageBox::Retry << 4;
    QTest::newRow("Ignore") << QMessageBox::Ignore << 5;
    QTest::newRow("Yes") << QMessageBox::Yes << 6;
    QTest::newRow("No") << QMessageBox::No << 7;
    QTest::newRow("Help is no answer") << QMessageBox::Help << 0;
}

void tst_Runtime::messageBoxAnswer()
{
    QFETCH(QMessageBox::StandardButton, button);
    QTEST(::messageBoxAnswer(button), "answer");
}

// A real box over the active window, answered by a click, Esc or its close
// box; its buttons read in Chinese once the translation is installed.
void tst_Runtime::shownMessageBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action"); // a button's text, "Esc" or "close"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("defaultText");

    const QStringList ync{"是(&Y)", "否(&N)", "取消"};
    QTest::newRow("Yes/No/Cancel: Yes") << 3 << "Fonaro" << "是(&Y)" << 6 << ync << "Fonaro" << "是(&Y)";
    QTest::newRow("Yes/No/Cancel: No") << 3 << "Fonaro" << "否(&N)" << 7 << ync << "Fonaro" << "是(&Y)";
    QTest::newRow("Yes/No/Cancel: Esc is Cancel") << 3 << "" << "Esc" << 2 << ync << "Fonaro" << "是(&Y)";
    QTest::newRow("Yes/No/Cancel: close box is Cancel") << 3 << "" << "close" << 2 << ync << "Fonaro" << "是(&Y)";
    QTest::newRow("Yes/No question, second default") << 36 + 256 << "删除" << "是(&Y)" << 6
                                                     << QStringList{"是(&Y)", "否(&N)"} << "删除" << "否(&N)";
    QTest::newRow("OK, empty title is the app's") << 0 << "" << "确定" << 1 << QStringList{"确定"} << "Fonaro"
                                                  << "确定";
    QTest::newRow("system-modal stop box") << 4112 << "" << "Esc" << 1 << QStringList{"确定"} << "Fonaro" << "确定";
}

void tst_Runtime::shownMessageBox()
{
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(QString, action);
    QFETCH(QStringList, buttonTexts);

    QMessageBox *seen = nullptr;
    QStringList texts;
    QString shownTitle;
    QString defaultText;
    QString prompt;
    bool onTop = false;
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    whenModalShows([&](QWidget *modal) {
        seen = qobject_cast<QMessageBox *>(modal);
        if (!seen) {
            modal->close();
            return;
        }
        for (QAbstractButton *button : seen->buttons())
            texts << button->text();
        shownTitle = seen->windowTitle();
        defaultText = seen->defaultButton() ? seen->defaultButton()->text() : QString();
        prompt = seen->text();
        onTop = seen->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        parent = seen->parentWidget();
        modality = seen->windowModality();
        if (action == QLatin1String("Esc")) {
            QTest::keyClick(seen, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            seen->close();
        } else {
            for (QAbstractButton *button : seen->buttons()) {
                if (button->text() == action)
                    button->click();
            }
        }
    });
    const int answer = m_runtime.MsgBox(QStringLiteral("是否保存所做的修改？"), style, title);

    QVERIFY(seen);
    QTEST(answer, "answer");
    texts.sort();
    buttonTexts.sort();
    QCOMPARE(texts, buttonTexts);
    QTEST(shownTitle, "shownTitle");
    QTEST(defaultText, "defaultText");
    QCOMPARE(prompt, QStringLiteral("是否保存所做的修改？"));
    QCOMPARE(onTop, (style & 4096) != 0);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(parent, m_window.get()); // centred over the active window
}

void tst_Runtime::parseKeys_data()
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

void tst_Runtime::parseKeys()
{
    QFETCH(QString, text);
    QTEST(::parseKeys(text), "keys");
}

void tst_Runtime::parseKeysRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown name") << "{nowhere}";
    QTest::newRow("empty braces") << "{}";
    QTest::newRow("unclosed brace") << "{left";
}

void tst_Runtime::parseKeysRejects()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ProgramError, ::parseKeys(text));
}

void tst_Runtime::sendKeysWaitsForTheCurrentHandler()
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
void tst_Runtime::sendKeysFromAKeyHandlerComeAfterTheQueue()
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
void tst_Runtime::userInputWaitsForQueuedKeys()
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
void tst_Runtime::sendKeysFollowTheFocus()
{
    m_first->onPress = [&](int) { m_second->setFocus(); };
    m_runtime.SendKeys(QStringLiteral("{up}{down}"));
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed, QList<int>{Qt::Key_Up});
    QCOMPARE(m_first->released, QList<int>{Qt::Key_Up});
    QCOMPARE(m_second->pressed, QList<int>{Qt::Key_Down});
    QCOMPARE(m_second->released, QList<int>{Qt::Key_Down});
}

void tst_Runtime::sendKeysWithoutFocusAreDropped()
{
    m_runtime.SendKeys(QStringLiteral("{up}"));
    m_window->hide();
    m_runtime.DoEvents();
    QVERIFY(!QApplication::focusWidget());
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_first->setFocus();
    m_runtime.DoEvents();
    QVERIFY(m_first->pressed.isEmpty());
    QVERIFY(m_second->pressed.isEmpty());
}

// Before a window manager has passed the focus to the window (or where there
// is none), the keys go to the control that is focused inside it.
void tst_Runtime::sendKeysReachTheFocusControlOfAnInactiveWindow()
{
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::focusWidget());
    QCOMPARE(m_window->focusWidget(), m_first);
    m_runtime.SendKeys(QStringLiteral("{up}"));
    m_runtime.DoEvents();
    QCOMPARE(m_first->pressed, QList<int>{Qt::Key_Up});
}

void tst_Runtime::command_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::newRow("none") << QStringList{"fonaro"} << "";
    QTest::newRow("no program name either") << QStringList{} << "";
    QTest::newRow("one path with a space") << QStringList{"fonaro", "/home/李/通讯 录.csv"} << "/home/李/通讯 录.csv";
    QTest::newRow("quoted path kept") << QStringList{"fonaro", "\"a.csv\""} << "\"a.csv\"";
    QTest::newRow("several joined by one space") << QStringList{"fonaro", "a", "b  c", ""} << "a b  c ";
}

void tst_Runtime::command()
{
    QFETCH(QStringList, arguments);
    const QtRuntime runtime(arguments);
    QTEST(runtime.Command(), "command");
}

void tst_Runtime::fileExists_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the test's own folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("ordinary file") << "@/file.csv" << true;
    QTest::newRow("empty file") << "@/empty" << true;
    QTest::newRow("dot-file") << "@/.hidden" << true;
    QTest::newRow("Chinese name") << "@/通讯录.csv" << true;
    QTest::newRow("folder") << "@/folder" << false;
    QTest::newRow("folder with a slash") << "@/folder/" << false;
    QTest::newRow("missing") << "@/missing.csv" << false;
    QTest::newRow("link to a file") << "@/link-to-file" << true;
    QTest::newRow("link to a folder") << "@/link-to-folder" << false;
    QTest::newRow("dangling link") << "@/dangling" << false;
    QTest::newRow("device") << "/dev/null" << false;
    QTest::newRow("empty path") << "" << false;
}

void tst_Runtime::fileExists()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *name : {"file.csv", ".hidden", "通讯录.csv"}) {
        QFile file(root.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile empty(root.filePath(QStringLiteral("empty")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(root.mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("file.csv")), root.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("folder")), root.filePath(QStringLiteral("link-to-folder"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(QStringLiteral("dangling"))));

    path.replace(QLatin1Char('@'), dir.path());
    QTEST(m_runtime.FileExists(path), "exists");
}

// The path is the program: nothing in it is handed to a shell.
void tst_Runtime::startProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker"));
    QVERIFY(m_runtime.StartProgram(QStringLiteral("/bin/true")));
    QVERIFY(!m_runtime.StartProgram(dir.filePath(QStringLiteral("missing-program"))));
    QVERIFY(!m_runtime.StartProgram(QStringLiteral("/bin/true; touch ") + marker));
    QVERIFY(!m_runtime.StartProgram(QString()));
    QVERIFY(!QFile::exists(marker));
}

void tst_Runtime::mousePointer()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    QCOMPARE(m_runtime.MousePointer(), MousePointerShape::Hourglass);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second wait cursor stacks nothing: one restore brings the arrow back.
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    m_runtime.setMousePointer(MousePointerShape::Default);
    QCOMPARE(m_runtime.MousePointer(), MousePointerShape::Default);
    QVERIFY(!QGuiApplication::overrideCursor());

    m_runtime.setMousePointer(MousePointerShape::Default);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_Runtime::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("caption without patterns")
        << "Kontavo Fonaro 所有支持的格式|*.csv;*.tab" << QStringList{"Kontavo Fonaro 所有支持的格式 (*.csv *.tab)"};
    QTest::newRow("caption showing its patterns")
        << "逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab"
        << QStringList{"逗号分隔格式(推荐)(*.csv)", "制表符分隔格式(*.tab)"};
    QTest::newRow("caption showing other patterns") << "文本(*.txt)|*.csv" << QStringList{"文本(*.txt) (*.csv)"};
    QTest::newRow("caption showing ';' patterns") << "全部 (*.csv;*.tab)|*.csv;*.tab"
                                                  << QStringList{"全部 (*.csv;*.tab)"};
    QTest::newRow("spaces in pattern list") << "All|*.csv; *.tab" << QStringList{"All (*.csv *.tab)"};
    QTest::newRow("caption with no pattern part") << "Everything" << QStringList{"Everything (*)"};
}

void tst_Runtime::nameFilters()
{
    QFETCH(QString, filter);
    QTEST(qtNameFilters(filter), "nameFilters");
}

void tst_Runtime::fileDialogOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.filter = QStringLiteral("所有格式|*.csv;*.tab|逗号分隔格式(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
    request.filterIndex = 3;
    request.fileName = dir.filePath(QStringLiteral("start.tab"));

    QFileDialog *seen = nullptr;
    QWidget *parent = nullptr;
    QString directory;
    QString selectedFilter;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFiles;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    whenModalShows([&](QWidget *modal) {
        seen = qobject_cast<QFileDialog *>(modal);
        if (!seen) {
            modal->close();
            return;
        }
        parent = seen->parentWidget();
        directory = seen->directory().absolutePath();
        selectedFilter = seen->selectedNameFilter();
        fileMode = seen->fileMode();
        acceptMode = seen->acceptMode();
        // A file that does not exist yet: Open leaves that to the command.
        seen->selectFile(dir.filePath(QStringLiteral("new.csv")));
        static_cast<QDialog *>(seen)->accept(); // QFileDialog hides its accept()
    });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);

    QVERIFY(seen);
    QCOMPARE(parent, m_window.get());
    QCOMPARE(directory, QDir(dir.path()).absolutePath());
    QCOMPARE(selectedFilter, QStringLiteral("制表符分隔格式(*.tab)"));
    QCOMPARE(fileMode, QFileDialog::AnyFile);
    QCOMPARE(acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("new.csv")));
    QCOMPARE(answer.filterIndex, 3);
}

void tst_Runtime::fileDialogSaveDoesNotAskToReplace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("通讯录.csv"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
    request.fileName = existing;

    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool asked = false;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        acceptMode = dialog->acceptMode();
        dialog->selectNameFilter(QStringLiteral("制表符分隔格式(*.tab)"));
        dialog->selectFile(existing);
        static_cast<QDialog *>(dialog)->accept();
        // A question about replacing the file would be the modal window now.
        if (QApplication::activeModalWidget() != dialog && QApplication::activeModalWidget()) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);

    QCOMPARE(acceptMode, QFileDialog::AcceptSave);
    QVERIFY(!asked);
    QCOMPARE(answer.fileName, QFileInfo(existing).absoluteFilePath());
    QCOMPARE(answer.filterIndex, 2);
}

void tst_Runtime::fileDialogCancelled()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv");
    whenModalShows([](QWidget *modal) { modal->close(); });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);
    QVERIFY(answer.fileName.isEmpty());
}

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
