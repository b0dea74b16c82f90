#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString kMissing = QStringLiteral("文件不存在！");
const QString kUnsupported = QStringLiteral("不支持的文件格式！");
const QString kOpenError = QStringLiteral("文件打开错误！");
const QString kSaveQuestion = QStringLiteral("是否保存所做的修改？");

} // namespace

// Files dropped on the window, as a file manager drops them.
class tst_FileDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_fx.startOnTwoContacts()); }

    // A file dropped on the window opens as Open does with that name; other
    // drops are refused.
    void drop_data()
    {
        QTest::addColumn<QStringList>("names"); // in the folder; "http:" for a web address
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<int>("actions"); // what the source allows; it proposes a move when it may
        QTest::newRow("one CSV file") << QStringList{"drop.csv"} << true << QStringList{kSaveQuestion} << "dropped" << int(Qt::CopyAction);
        QTest::newRow("offered as a move, taken as a copy")
            << QStringList{"drop.csv"} << true << QStringList{kSaveQuestion} << "dropped" << int(Qt::MoveAction | Qt::CopyAction);
        QTest::newRow("a move only refused") << QStringList{"drop.csv"} << false << QStringList{} << "张" << int(Qt::MoveAction);
        QTest::newRow("one TAB file, upper case") << QStringList{"drop.TAB"} << true << QStringList{kSaveQuestion} << "dropped" << int(Qt::CopyAction);
        QTest::newRow("a missing file") << QStringList{"gone.csv"} << true << QStringList{kSaveQuestion, kMissing, kOpenError} << "张" << int(Qt::CopyAction);
        QTest::newRow("a name of no kind") << QStringList{"drop.txt"} << true << QStringList{kSaveQuestion, kUnsupported, kOpenError} << "张" << int(Qt::CopyAction);
        QTest::newRow("two files refused") << QStringList{"drop.csv", "drop.TAB"} << false << QStringList{} << "张" << int(Qt::CopyAction);
        QTest::newRow("a web address refused") << QStringList{"http:"} << false << QStringList{} << "张" << int(Qt::CopyAction);
        QTest::newRow("no address at all refused") << QStringList{} << false << QStringList{} << "张" << int(Qt::CopyAction);
    }

    void drop()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        QFETCH(int, actions);
        const Qt::DropActions possible(actions);
        const Qt::DropAction proposed = possible & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
        writeFile(m_fx.filePath(QStringLiteral("drop.csv")), csvRecord({"dropped"}));
        writeFile(m_fx.filePath(QStringLiteral("drop.TAB")), "dropped\r\n");
        writeFile(m_fx.filePath(QStringLiteral("drop.txt")), csvRecord({"dropped"}));
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << (name == QLatin1String("http:") ? QUrl(QStringLiteral("https://example.org/a.csv")) : QUrl::fromLocalFile(m_fx.filePath(name)));
        if (names.isEmpty())
            data.setText(QStringLiteral("text"));
        else
            data.setUrls(urls);
        m_fx.runtime().answers << MsgBoxResult::No;
        const QPoint at = m_fx.grid().mapTo(&m_fx.form(), QPoint(20, 20));
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(proposed);
        QApplication::sendEvent(&m_fx.form(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (accepted) {
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QDropEvent dropped(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&m_fx.form(), &dropped);
            QVERIFY(dropped.isAccepted());
            QCOMPARE(dropped.dropAction(), Qt::CopyAction);
        }
        m_fx.settle();
        QStringList shown;
        for (const auto &box : m_fx.runtime().boxes)
            shown << box.prompt;
        QTEST(shown, "messages");
        QTEST(m_fx.contact(1).value(0), "firstCell");
        QVERIFY(m_fx.runtime().dialogs.isEmpty());
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        if (names.size() == 1 && m_fx.contact(1).value(0) == QLatin1String("dropped"))
            QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + m_fx.filePath(names[0]));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FileDrop)
#include "tst_filedrop.moc"
