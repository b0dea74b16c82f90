#include "ActiveWindow.h"

#include "platform/runtime/QtMessageBox.h"
#include "platform/runtime/QtRuntime.h"

#include <QPushButton>
#include <QApplication>
#include <QTest>

Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)

namespace {

using Buttons = QList<QMessageBox::StandardButton>;

} // namespace

// Message boxes: how a style looks, what each button answers, and a real box
// over the active window answered as a user would.
class tst_QtMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void messageBoxLayout_data();
    void messageBoxLayout();
    void messageBoxAnswer_data();
    void messageBoxAnswer();
    void shownMessageBox_data();
    void shownMessageBox();
    void detailedText_data();
    void detailedText();
    void choiceBox_data();
    void choiceBox();

private:
    std::unique_ptr<QWidget> m_window;
    QtRuntime m_runtime{QStringList{QStringLiteral("fonaro")}};
};

void tst_QtMessageBox::initTestCase()
{
    QVERIFY2(QtRuntime::installTranslations(*qApp), "qtbase_zh_CN is not installed (qt6-translations-l10n)");
}

void tst_QtMessageBox::init()
{
    m_window = showActiveWindow();
    QVERIFY(m_window);
}

void tst_QtMessageBox::messageBoxLayout_data()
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

void tst_QtMessageBox::messageBoxLayout()
{
    QFETCH(int, style);
    const MessageBoxLayout layout = ::messageBoxLayout(style);
    QTEST(layout.buttons, "buttons");
    QTEST(layout.icon, "icon");
    QTEST(layout.defaultButton, "defaultButton");
    QTEST(layout.escapeButton, "escapeButton");
    QTEST(layout.stayOnTop, "stayOnTop");
}

void tst_QtMessageBox::messageBoxAnswer_data()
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

void tst_QtMessageBox::messageBoxAnswer()
{
    QFETCH(QMessageBox::StandardButton, button);
    QTEST(::messageBoxAnswer(button), "answer");
}

// A real box over the active window, answered by a click, Esc or its close
// box; its buttons read in Chinese once the translation is installed.
void tst_QtMessageBox::shownMessageBox_data()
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

void tst_QtMessageBox::shownMessageBox()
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
    whenModalShows<QMessageBox>([&](QMessageBox *box) {
        seen = box;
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

void tst_QtMessageBox::detailedText_data()
{
    QTest::addColumn<QString>("detail");
    QTest::newRow("none") << QString();
    QTest::newRow("path and reason") << QStringLiteral("/home/用户/通讯录.csv\nPermission denied");
}

// The detail goes behind the box's own details button; the prompt and the
// buttons the style names stay as they are.
void tst_QtMessageBox::detailedText()
{
    QFETCH(QString, detail);
    QString shownDetail = QStringLiteral("<not shown>");
    QString prompt;
    whenModalShows<QMessageBox>([&](QMessageBox *box) {
        shownDetail = box->detailedText();
        prompt = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    const int answer = m_runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical, {}, detail);
    QCOMPARE(answer, int(MsgBoxResult::Ok));
    QCOMPARE(prompt, QStringLiteral("保存文件错误！"));
    QCOMPARE(shownDetail, detail);
}

// A question with buttons of its own words answers with the index of the
// one chosen; Esc, the close box and the default as told.
void tst_QtMessageBox::choiceBox_data()
{
    QTest::addColumn<QString>("action"); // a button's text, "Esc", "close" or "Enter"
    QTest::addColumn<int>("answer");
    QTest::newRow("the first") << "恢复" << 0;
    QTest::newRow("the second") << "丢弃" << 1;
    QTest::newRow("Enter takes the default") << "Enter" << 0;
    QTest::newRow("Esc is the escape button") << "Esc" << 2;
    QTest::newRow("the close box too") << "close" << 2;
}

void tst_QtMessageBox::choiceBox()
{
    QFETCH(QString, action);
    QStringList texts;
    QString defaultText;
    whenModalShows<QMessageBox>([&](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (action == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (action == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (action == QLatin1String("close")) {
            box->close();
        } else {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == action)
                    button->click();
            }
        }
    });
    const int answer = m_runtime.Choose(QStringLiteral("要恢复吗？"), {QStringLiteral("恢复"), QStringLiteral("丢弃"), QStringLiteral("以后再说")}, 0, 2);
    QTEST(answer, "answer");
    texts.sort();
    QCOMPARE(texts, QStringList({"丢弃", "以后再说", "恢复"}));
    QCOMPARE(defaultText, QStringLiteral("恢复"));
}

QTEST_MAIN(tst_QtMessageBox)
#include "tst_qtmessagebox.moc"
