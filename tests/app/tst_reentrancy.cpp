#include "MainWindowFixture.h"

#include "editing/ListHistory.h"
#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

using Inner = std::function<void(MainWindowFixture &fx, const QString &folder)>;

QByteArray record(const QString &first)
{
    QStringList fields{first};
    while (fields.size() < 21)
        fields << QString();
    return (QLatin1Char('"') + fields.join(QStringLiteral("\",\"")) + QStringLiteral("\"\r\n")).toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(Inner)

// A command delivered while another runs (the events its DoEvents, question
// or dialog processes: a header click, a button, a drop, a shortcut) never
// lands inside the other's step: it is refused or waits, and every step of
// the history undoes as it should.
class tst_Reentrancy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{"丙"}, {"甲"}, {"乙"}});
        m_fx.form().history->reset();
        m_fx.runtime().answers.clear(); // a refused 删除 leaves its answer unread
        QGuiApplication::clipboard()->setText(QStringLiteral("贴"));
    }

    void commandInsideAdd_data()
    {
        QTest::addColumn<Inner>("inner");
        QTest::addColumn<int>("steps"); // in the history once all has run
        auto click = [](int button) {
            return [button](MainWindowFixture &fx, const QString &) { fx.form().Command1[button]->click(); };
        };
        QTest::newRow("a header click") << Inner([](MainWindowFixture &fx, const QString &) {
            Q_EMIT fx.grid().HeaderClick(1);
        }) << 1;
        QTest::newRow("添加") << Inner(click(frmMain::AddButton)) << 1;
        QTest::newRow("复制") << Inner(click(frmMain::CopyButton)) << 1;
        QTest::newRow("删除") << Inner([](MainWindowFixture &fx, const QString &) {
            fx.runtime().answers << MsgBoxResult::Yes;
            fx.form().Command1[frmMain::DeleteButton]->click();
        }) << 1;
        QTest::newRow("Ctrl+V") << Inner([](MainWindowFixture &fx, const QString &) { fx.form().mnPaste->trigger(); }) << 1;
        QTest::newRow("Ctrl+Z") << Inner([](MainWindowFixture &fx, const QString &) { fx.form().mnUndo->trigger(); }) << 1;
        // A drop waits and then opens: a fresh history with the file's list.
        QTest::newRow("a dropped file") << Inner([](MainWindowFixture &fx, const QString &folder) {
            const QString path = folder + QStringLiteral("/dropped.csv");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(record(QStringLiteral("拖来的")));
            file.close();
            fx.runtime().answers << MsgBoxResult::No; // Open asks to save first
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = fx.grid().mapTo(&fx.form(), QPoint(20, 20));
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&fx.form(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&fx.form(), &drop);
        }) << 0;
    }

    void commandInsideAdd()
    {
        QFETCH(Inner, inner);
        QTemporaryDir dir;
        const QStringList before = gridTexts(m_fx.grid());
        m_fx.runtime().boxes.clear();
        // The inner command arrives while 添加 processes events.
        QTimer::singleShot(0, &m_fx.form(), [&] { inner(m_fx, dir.path()); });
        m_fx.form().Command1[frmMain::AddButton]->click();
        const bool dropped = QByteArray(QTest::currentDataTag()) == "a dropped file";
        if (dropped) // it waited until 添加 had ended, then opened
            QTRY_COMPARE_WITH_TIMEOUT(m_fx.grid().TextMatrix(1, 1), QStringLiteral("拖来的"), 3000);
        m_fx.settle();
        for (const auto &box : m_fx.runtime().boxes)
            QVERIFY2(!box.prompt.contains(QLatin1String("Invalid")), qPrintable(box.prompt));
        QTEST(m_fx.form().history->stepCount(), "steps");
        if (dropped)
            return;
        // 添加 alone was made: its undo gives the list back exactly.
        QCOMPARE(m_fx.grid().Rows(), int(before.size()) + 1);
        m_fx.form().mnUndo->trigger();
        m_fx.settle();
        QCOMPARE(gridTexts(m_fx.grid()), before);
        QVERIFY(!m_fx.form().history->canUndo());
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_Reentrancy)
#include "tst_reentrancy.moc"
