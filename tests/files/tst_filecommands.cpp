#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "files/FileFaults.h"
#include "files/format/ContactFile.h"
#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <stdexcept>

#include <unistd.h>

namespace {

const QString kMissing = QStringLiteral("文件不存在！");
const QString kUnsupported = QStringLiteral("不支持的文件格式！");
const QString kOpenError = QStringLiteral("文件打开错误！");
const QString kSaveError = QStringLiteral("保存文件错误！");

const QString kSaveQuestion = QStringLiteral("是否保存所做的修改？");

// The prompts shown, without the save question that Open asks first.
QStringList promptsAfterQuestion(const QList<ScriptedRuntime::Box> &boxes)
{
    QStringList shown;
    for (const auto &box : boxes)
        shown << box.prompt;
    if (!shown.isEmpty() && shown.first() == kSaveQuestion)
        shown.removeFirst();
    return shown;
}

int failsWithEio(int)
{
    errno = EIO;
    return -1;
}

// What a test does to the window before it looks: given the fixture and the
// test's folder.
using WindowAction = std::function<void(MainWindowFixture &fx, const QTemporaryDir &dir)>;

// Open through its dialog, answering No to the save question first.
void openThroughDialog(MainWindowFixture &fx, const QString &path)
{
    fx.runtime().answers << MsgBoxResult::No;
    fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
    fx.form().mnOpen_Click();
}

// Save through its dialog to `path`, with that filter chosen.
void saveThroughDialog(MainWindowFixture &fx, const QString &path, int filterIndex)
{
    fx.runtime().dialogAnswers << FileDialogAnswer{path, filterIndex};
    fx.form().mnSave_Click();
}

} // namespace

Q_DECLARE_METATYPE(WindowAction)
Q_DECLARE_METATYPE(ContactFileSteps)

// Open, Save and the start-up open through the scripted runtime.
class tst_FileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_fx.startOnTwoContacts()); }

    void openTwoRecords()
    {
        const QString path = m_fx.filePath(QStringLiteral("two.csv"));
        writeFile(path, csvRecord({"a", "007"}) + csvRecord({"b", "\"x\""}));
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        FlexGrid &grid = m_fx.grid();
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2"}));
        QCOMPARE(m_fx.contact(1), QStringList({"a", "007"}));
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + path);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        QCOMPARE(promptsAfterQuestion(m_fx.runtime().boxes), QStringList());
        const FileDialogRequest &request = m_fx.runtime().dialogs.value(0);
        QCOMPARE(request.filter, QStringLiteral("Kontavo Fonaro 所有支持的格式|*.csv;*.tab|逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab"));
    }

    // After Open by the button the status bar shows the cursor and the new
    // count. The two keystrokes that collapse the selection are queued before
    // the read, for the column the cursor stood in then: from column 1 they go
    // right and back, from any other column left and back right, which after
    // the read moves the cursor from (1,1) to (1,2).
    void statusAfterOpen_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("colAfter");
        QTest::addColumn<QString>("status");
        QTest::newRow("from (1,1)") << 1 << 1 << 1 << "行1/3 列1/21";
        QTest::newRow("from (2,2)") << 2 << 2 << 2 << "行1/3 列2/21";
    }

    void statusAfterOpen()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        m_fx.grid().setRow(row);
        m_fx.grid().setCol(col);
        const QString path = m_fx.filePath(QStringLiteral("three.tab"));
        writeFile(path, "a\rb\rc\r\n");
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().Command1[frmMain::OpenButton]->click();
        m_fx.settle();
        QCOMPARE(m_fx.grid().Rows(), 4);
        QCOMPARE(m_fx.grid().Row(), 1);
        QTEST(m_fx.grid().Col(), "colAfter");
        QTEST(m_fx.statusText(), "status");
    }

    // What goes wrong on Open, the messages in their order, and what stays.
    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no such file
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("titleNamesFile"); // the grid now holds what the file gave
        // The status bar changes only with the cursor: a failed read leaves
        // it on the header row, saying so, whatever was read.
        QTest::addColumn<QString>("status");
        QTest::newRow("missing list.csv") << "list.csv" << QByteArray() << QStringList{kMissing, kOpenError} << 3
                                          << false << "行2/2 列2/21";
        QTest::newRow("list.txt has no kind") << "list.txt" << QByteArray("\"a\"\r\n")
                                              << QStringList{kUnsupported, kOpenError} << 3 << false << "行2/2 列2/21";
        QTest::newRow("a folder named list.tab") << "dir.tab" << QByteArray() << QStringList{kMissing, kOpenError} << 3
                                                 << false << "行2/2 列2/21";
        QTest::newRow("0-byte list.tab") << "list.tab" << QByteArray("") << QStringList{kOpenError} << 1
                                         << true << "行0/0 列2/21";
        QTest::newRow("a record cut short keeps what was read")
            << "cut.csv" << QByteArray(csvRecord({"a"}) + "\"b\",\"c\"\r\n") << QStringList{kOpenError} << 3
            << true << "行0/0 列2/21";
        // Another program's contacts: after the message, the offer to
        // import them (declined here: what was read stays).
        QTest::newRow("an export with a header row of 2 fields")
            << "export.CSV" << QByteArray("\"姓名\",\"电话\"\r\n\"a\",\"1\"\r\n")
            << QStringList{kOpenError, QStringLiteral("此文件不是通讯录格式（第 1 行有 2 个字段），可能是其他程序导出的联系人。要用“导入”打开吗？")}
            << 2 << true << "行0/0 列2/21";
    }

    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_fx.filePath(name);
        if (name == QLatin1String("dir.tab"))
            QVERIFY(QDir(m_fx.folder().path()).mkpath(name));
        else if (!content.isNull())
            writeFile(path, content);
        QFETCH(bool, titleNamesFile);
        const QString titleBefore = m_fx.form().Caption();
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        QTEST(promptsAfterQuestion(m_fx.runtime().boxes), "messages");
        QTEST(m_fx.grid().Rows(), "rowsAfter");
        QTEST(m_fx.statusText(), "status");
        QCOMPARE(m_fx.form().Caption(), titleNamesFile ? QStringLiteral("通讯录---") + path : titleBefore);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        if (m_fx.grid().Rows() == 3 && content.isNull()) {
            // A mistyped name costs nothing: the list and the cursor stay.
            QCOMPARE(m_fx.contact(2), QStringList({"李", "娜"}));
            QCOMPARE(m_fx.grid().Row(), 2);
            QCOMPARE(m_fx.grid().Col(), 2);
        }
        if (name == QLatin1String("cut.csv"))
            QCOMPARE(m_fx.contact(2), QStringList({"b", "c"}));
        const auto &boxes = m_fx.runtime().boxes;
        const auto error = std::find_if(boxes.begin(), boxes.end(), [](const auto &box) { return box.prompt == kOpenError; });
        QVERIFY(error != boxes.end());
        QCOMPARE(error->style, 16);
    }

    void openCancelledChangesNothing()
    {
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.form().mnOpen_Click();
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
        QCOMPARE(m_fx.grid().Row(), 2);
        QCOMPARE(promptsAfterQuestion(m_fx.runtime().boxes), QStringList());
        QVERIFY(m_fx.runtime().mousePointerHistory.isEmpty());
    }

    void startUpCommandLine_data()
    {
        QTest::addColumn<QString>("commandLine"); // %1 stands for the folder
        QTest::addColumn<int>("dialogs");
        QTest::newRow("quoted path") << "\"%1/my list.csv\"" << 0;
        QTest::newRow("unquoted path") << "%1/my list.csv" << 0;
        QTest::newRow("no command line") << "" << 1;
        QTest::newRow("a pair of quotes") << "\"\"" << 1;
        QTest::newRow("a lone quote") << "\"" << 1;
    }

    void startUpCommandLine()
    {
        QFETCH(QString, commandLine);
        writeFile(m_fx.filePath(QStringLiteral("my list.csv")), csvRecord({"from", "file"}));
        m_fx.start(commandLine.replace(QLatin1String("%1"), m_fx.folder().path()));
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        if (m_fx.runtime().dialogs.isEmpty()) {
            QCOMPARE(m_fx.contact(1), QStringList({"from", "file"}));
            QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---%1/my list.csv").arg(m_fx.folder().path()));
        } else {
            QCOMPARE(m_fx.grid().Rows(), 2);
        }
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(!m_fx.form().SaveCancelled);
    }

    void saveAndReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv") << "out.csv" << 1 << "out.csv";
        QTest::newRow("tab") << "out.tab" << 2 << "out.tab";
        QTest::newRow("no ending, CSV chosen") << "out" << 1 << "out.csv";
        QTest::newRow("no ending, TAB chosen") << "out" << 2 << "out.tab";
    }

    void saveAndReadBack()
    {
        QFETCH(QString, name);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        FlexGrid &grid = m_fx.grid();
        grid.setTextMatrix(1, 5, QStringLiteral("a \"quote\", 007 😀"));
        grid.setTextMatrix(2, 21, QStringLiteral("last"));
        grid.setTopRow(2);
        const int topRow = grid.TopRow();
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_fx.filePath(name), filterIndex};
        m_fx.form().mnSave_Click();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(!m_fx.form().SaveCancelled);
        const QString path = m_fx.filePath(written);
        QVERIFY(QFile::exists(path));
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + path);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 2);
        QCOMPARE(grid.TopRow(), topRow);
        QCOMPARE(grid.HighLight(), 1);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QCOMPARE(m_fx.runtime().dialogs.value(0).filter, QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab"));

        const QList<QStringList> before = {m_fx.contact(1), m_fx.contact(2)};
        m_fx.setContacts({});
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(m_fx.contact(1), before[0]);
        QCOMPARE(m_fx.contact(2), before[1]);
    }

    // An edit still open, and a sort choice still pending, are settled before
    // the grid is written.
    void saveSettlesEditAndSortChoice()
    {
        m_fx.grid().setRow(1);
        m_fx.grid().setCol(1);
        int key = 'x';
        m_fx.form().MSFlexGrid1_KeyPress(key);
        m_fx.form().PreSort();
        const QString path = m_fx.filePath(QStringLiteral("edit.tab"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 2};
        m_fx.form().mnSave_Click();
        QVERIFY(readFile(path).startsWith("x\t"));
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + path);
    }

    void saveWritesCodePage936()
    {
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("a")}});
        const QString path = m_fx.filePath(QStringLiteral("gbk.csv"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QByteArray expected("\"\xD5\xC5\",\"a\"");
        for (int i = 3; i <= 21; ++i)
            expected += ",\"\"";
        QCOMPARE(readFile(path), expected + "\r\n");
    }

    void saveWithoutContactsWritesEmptyFile()
    {
        m_fx.setContacts({});
        const QString path = m_fx.filePath(QStringLiteral("empty.tab"));
        writeFile(path, "old");
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 2};
        m_fx.form().mnSave_Click();
        QVERIFY(!m_fx.form().SaveCancelled);
        QCOMPARE(readFile(path), QByteArray(""));
    }

    void saveTwiceStartsWithTheFirstName()
    {
        const QString path = m_fx.filePath(QStringLiteral("first.csv"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1} << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        m_fx.form().mnSave_Click();
        QCOMPARE(m_fx.runtime().dialogs.size(), 2);
        QCOMPARE(m_fx.runtime().dialogs[1].fileName, path);
        QCOMPARE(m_fx.runtime().dialogs[1].mode, FileDialogRequest::Save);
    }

    void saveCancelled()
    {
        m_fx.form().mnSave_Click();
        QVERIFY(m_fx.form().SaveCancelled);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
    }

    // A save that cannot complete leaves the old file byte for byte.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<std::function<void(const QString &folder, const QString &file)>>("lock");
        QTest::addColumn<ContactFileSteps>("steps"); // of the file layer, failing
        QTest::newRow("read-only file") << std::function([](const QString &, const QString &file) {
            QFile::setPermissions(file, QFileDevice::ReadOwner);
        }) << ContactFileSteps{};
        QTest::newRow("read-only folder") << std::function([](const QString &folder, const QString &) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }) << ContactFileSteps{};
        const auto nothing = std::function([](const QString &, const QString &) {});
        QTest::newRow("the disk's sync fails") << nothing << ContactFileSteps{{}, failsWithEio, {}};
        QTest::newRow("closing the file fails") << nothing << ContactFileSteps{{}, {}, [](int fd) {
            ::close(fd);
            return failsWithEio(fd);
        }};
    }

    void failedSaveKeepsTheOldFile()
    {
        using Lock = std::function<void(const QString &folder, const QString &file)>;
        QFETCH(Lock, lock);
        QFETCH(ContactFileSteps, steps);
        const QString folder = m_fx.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.csv");
        writeFile(path, "old bytes");
        lock(folder, path);
        setContactFileStepsForTesting(steps);
        const auto realSteps = qScopeGuard([] { setContactFileStepsForTesting({}); });
        saveThroughDialog(m_fx, path, 1);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, kSaveError);
        QCOMPARE(m_fx.runtime().boxes[0].style, 16);
        QVERIFY(m_fx.form().SaveCancelled);
        // The title names only a file that was written.
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
        QCOMPARE(readFile(path), QByteArray("old bytes"));
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    // After a failed save the cursor is where it was and holds no block, so
    // a Delete right after the message empties one cell, not the list.
    void failedSaveLeavesTheCursorAlone()
    {
        m_fx.grid().setRow(2);
        m_fx.grid().setCol(3);
        const QString path = m_fx.filePath(QStringLiteral("nofolder/out.csv"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, kSaveError);
        m_fx.settle();
        const FlexGrid &grid = m_fx.grid();
        QCOMPARE(QList<int>({grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()}), QList<int>({2, 3, 2, 3}));
    }

    void saveOverAFolderFails()
    {
        const QString path = m_fx.filePath(QStringLiteral("folder.csv"));
        QVERIFY(QDir().mkpath(path));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, kSaveError);
        QVERIFY(m_fx.form().SaveCancelled);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
    }

    // Open asks the closing question first; only No, or Yes with a completed
    // save, lets it go on to replace the list.
    void openAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // the Save dialog's answer; empty: cancelled
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("No: opens without saving") << int(MsgBoxResult::No) << QString() << true << QStringList{kSaveQuestion};
        QTest::newRow("Cancel: nothing changes") << int(MsgBoxResult::Cancel) << QString() << false << QStringList{kSaveQuestion};
        QTest::newRow("Yes and saved: opens") << int(MsgBoxResult::Yes) << "saved.csv" << true << QStringList{kSaveQuestion};
        QTest::newRow("Yes, Save cancelled: nothing changes") << int(MsgBoxResult::Yes) << QString() << false << QStringList{kSaveQuestion};
        QTest::newRow("Yes, save failed: nothing changes")
            << int(MsgBoxResult::Yes) << "folder.csv" << false << QStringList{kSaveQuestion, kSaveError};
    }

    void openAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, opened);
        const QString other = m_fx.filePath(QStringLiteral("other.csv"));
        writeFile(other, csvRecord({"other"}));
        QVERIFY(QDir().mkpath(m_fx.filePath(QStringLiteral("folder.csv"))));
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers << answer;
        if (answer == MsgBoxResult::Yes)
            rt.dialogAnswers << FileDialogAnswer{saveAs.isEmpty() ? QString() : m_fx.filePath(saveAs), 1};
        rt.dialogAnswers << FileDialogAnswer{other, 1};
        m_fx.form().mnOpen_Click();

        QStringList shown;
        for (const auto &box : rt.boxes)
            shown << box.prompt;
        QTEST(shown, "messages");
        QCOMPARE(rt.boxes.value(0).style, int(MsgBoxStyle::YesNoCancel));
        QCOMPARE(rt.boxes.value(0).title, QStringLiteral("Fonaro"));
        QCOMPARE(m_fx.contact(1), opened ? QStringList{"other"} : QStringList({"张", "伟"}));
        QCOMPARE(m_fx.form().Caption(), opened ? QStringLiteral("通讯录---") + other
                                               : saveAs.isEmpty() || saveAs == QLatin1String("folder.csv")
                                                   ? QStringLiteral("Fonaro")
                                                   : QStringLiteral("通讯录---") + m_fx.filePath(saveAs));
        if (!opened && saveAs != QLatin1String("folder.csv")) {
            QCOMPARE(m_fx.grid().Row(), 2);
            QCOMPARE(m_fx.grid().Col(), 2);
        }
        if (answer == MsgBoxResult::Yes && saveAs == QLatin1String("saved.csv"))
            QVERIFY(readFile(m_fx.filePath(saveAs)).startsWith("\"\xD5\xC5\",\"\xCE\xB0\""));
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        QCOMPARE(rt.MousePointer(), 0);
    }

    // The button, the menu item and Ctrl+O all ask.
    void openEntryPointsAsk_data()
    {
        QTest::addColumn<QString>("via");
        QTest::newRow("打开 button") << "button";
        QTest::newRow("File menu Open") << "menu";
        QTest::newRow("Ctrl+O") << "shortcut";
    }

    void openEntryPointsAsk()
    {
        QFETCH(QString, via);
        m_fx.runtime().answers << MsgBoxResult::Cancel;
        if (via == QLatin1String("button"))
            m_fx.form().Command1[frmMain::OpenButton]->click();
        else if (via == QLatin1String("menu"))
            m_fx.form().mnOpen->trigger();
        else
            QTest::keyClick(&m_fx.grid(), Qt::Key_O, Qt::ControlModifier);
        m_fx.settle();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, kSaveQuestion);
        QVERIFY(m_fx.runtime().dialogs.isEmpty());
        QCOMPARE(m_fx.grid().Rows(), 3);
    }

    // Where the Save dialog starts: the list's own file once there is one,
    // the documents folder and no name before, no name after a partial read.
    // Each row's history works with list.csv (one contact), cut.csv (a
    // record cut short) and folder.csv (a folder) in the test's folder.
    void saveDialogStart_data()
    {
        QTest::addColumn<WindowAction>("history");
        QTest::addColumn<QString>("startName"); // in the folder; "" for no name
        const auto at = [](const QTemporaryDir &dir, const char *name) { return dir.filePath(QString::fromUtf8(name)); };
        QTest::newRow("before any file") << WindowAction([](MainWindowFixture &, const QTemporaryDir &) {}) << "";
        QTest::newRow("after the command line opened a file")
            << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
                   fx.start(QLatin1Char('"') + at(dir, "list.csv") + QLatin1Char('"'));
               })
            << "list.csv";
        QTest::newRow("after the dialog opened a file")
            << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
                   openThroughDialog(fx, at(dir, "list.csv"));
               })
            << "list.csv";
        QTest::newRow("after a save") << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
            saveThroughDialog(fx, at(dir, "saved.tab"), 2);
        }) << "saved.tab";
        QTest::newRow("after a partial read") << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
            openThroughDialog(fx, at(dir, "list.csv"));
            openThroughDialog(fx, at(dir, "cut.csv"));
        }) << "";
        QTest::newRow("a missing file keeps the list's own file")
            << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
                   openThroughDialog(fx, at(dir, "list.csv"));
                   openThroughDialog(fx, at(dir, "nothing.csv"));
               })
            << "list.csv";
        QTest::newRow("a failed save keeps the list's own file")
            << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
                   openThroughDialog(fx, at(dir, "list.csv"));
                   saveThroughDialog(fx, at(dir, "folder.csv"), 1);
               })
            << "list.csv";
        QTest::newRow("New drops the list's own file")
            << WindowAction([at](MainWindowFixture &fx, const QTemporaryDir &dir) {
                   openThroughDialog(fx, at(dir, "list.csv"));
                   fx.runtime().answers << MsgBoxResult::No;
                   fx.form().mnNew_Click();
               })
            << "";
    }

    void saveDialogStart()
    {
        QFETCH(WindowAction, history);
        QFETCH(QString, startName);
        writeFile(m_fx.filePath(QStringLiteral("list.csv")), csvRecord({"a"}));
        writeFile(m_fx.filePath(QStringLiteral("cut.csv")), csvRecord({"a"}) + "\"b\"\r\n");
        QVERIFY(QDir().mkpath(m_fx.filePath(QStringLiteral("folder.csv"))));
        history(m_fx, m_fx.folder());
        ScriptedRuntime &rt = m_fx.runtime();
        rt.dialogs.clear();
        m_fx.form().mnSave_Click(); // cancelled
        QCOMPARE(rt.dialogs.size(), 1);
        const FileDialogRequest &request = rt.dialogs[0];
        QCOMPARE(request.mode, FileDialogRequest::Save);
        QCOMPARE(request.fileName, startName.isEmpty() ? QString() : m_fx.filePath(startName));
        QVERIFY(request.confirmOverwrite);
        QCOMPARE(request.replaceWithoutAsking, request.fileName);
        if (startName.isEmpty())
            QCOMPARE(request.initialDirectory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    // A TAB file cannot hold a Tab, a CR, or an LF that starts a first-column
    // cell after the first record: saving such a list as TAB asks first.
    void tabSaveAsks_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("cells"); // 0: no question
        QTest::addColumn<bool>("written");
        const QList<QStringList> tab = {{"a", "x\ty"}, {"b"}};
        const QList<QStringList> cr = {{"a"}, {"b", "", "line\rbreak"}};
        const QList<QStringList> lf = {{"a"}, {"\nb"}};
        const QList<QStringList> all = {{"a\tb", "c\r"}, {"\nd", "e\tf"}};
        QTest::newRow("a Tab, Yes saves") << tab << "t.tab" << int(MsgBoxResult::Yes) << 1 << true;
        QTest::newRow("a Tab, No writes nothing") << tab << "t.tab" << int(MsgBoxResult::No) << 1 << false;
        QTest::newRow("a CR, Yes saves") << cr << "t.tab" << int(MsgBoxResult::Yes) << 1 << true;
        QTest::newRow("a CR, No writes nothing") << cr << "t.tab" << int(MsgBoxResult::No) << 1 << false;
        QTest::newRow("a leading LF in column 1, Yes") << lf << "t.tab" << int(MsgBoxResult::Yes) << 1 << true;
        QTest::newRow("a leading LF in column 1, No") << lf << "t.tab" << int(MsgBoxResult::No) << 1 << false;
        QTest::newRow("four cells counted") << all << "t.TAB" << int(MsgBoxResult::No) << 4 << false;
        QTest::newRow("an LF in the first record's first cell reads back") << QList<QStringList>{{"\na"}} << "t.tab" << 0 << 0 << true;
        QTest::newRow("an LF inside a cell reads back") << QList<QStringList>{{"a"}, {"b\nc", "\nd"}} << "t.tab" << 0 << 0 << true;
        QTest::newRow("CSV never asks") << all << "t.csv" << 0 << 0 << true;
    }

    void tabSaveAsks()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(int, cells);
        QFETCH(bool, written);
        m_fx.setContacts(rows);
        const QString path = m_fx.filePath(name);
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers << answer;
        rt.dialogAnswers << FileDialogAnswer{path, 2};
        m_fx.form().mnSave_Click();
        if (cells == 0) {
            QVERIFY(rt.boxes.isEmpty());
        } else {
            QCOMPARE(rt.boxes.size(), 1);
            QCOMPARE(rt.boxes[0].prompt,
                     QStringLiteral("有 %1 个单元格含有制表符或换行，制表符分隔格式无法原样保存，重新打开时这些联系人的内容会错位。仍然保存吗？").arg(cells));
            QCOMPARE(rt.boxes[0].style, MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2);
            QCOMPARE(rt.boxes[0].effectiveTitle, QStringLiteral("Fonaro"));
        }
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(m_fx.form().SaveCancelled, !written);
        QCOMPARE(m_fx.form().Caption(), written ? QStringLiteral("通讯录---") + path : QStringLiteral("Fonaro"));
        QCOMPARE(rt.MousePointer(), 0);
    }

    // A closing save answered No at the TAB question keeps the window open.
    void closingTabSaveDeclinedKeepsWindow()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_fx.setContacts({{"a\tb"}});
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers << MsgBoxResult::Yes << MsgBoxResult::No;
        rt.dialogAnswers << FileDialogAnswer{m_fx.filePath(QStringLiteral("close.tab")), 2};
        m_fx.form().close();
        QVERIFY(m_fx.form().isVisible());
        QCOMPARE(rt.boxes.size(), 2);
        QVERIFY(!QFile::exists(m_fx.filePath(QStringLiteral("close.tab"))));
    }

    // Out of memory in any step of Open or Save fails that command with its
    // own message; nothing of the list is lost and the next Open asks again.
    // The list holds a Tab (so a TAB save asks, answered Yes) and a number
    // that is not its row's.
    void outOfMemory_data()
    {
        QTest::addColumn<WindowAction>("command");
        QTest::addColumn<QString>("saveTo"); // the file a save must not leave behind; "" for Open
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        const WindowAction open = [](MainWindowFixture &fx, const QTemporaryDir &dir) {
            fx.form().OpenFileName = dir.filePath(QStringLiteral("big.csv"));
            fx.runtime().answers << MsgBoxResult::No;
            fx.form().mnOpen_Click();
        };
        const auto save = [](const char *name, int filterIndex) {
            return WindowAction([name, filterIndex](MainWindowFixture &fx, const QTemporaryDir &dir) {
                fx.runtime().answers << MsgBoxResult::Yes;
                saveThroughDialog(fx, dir.filePath(QString::fromUtf8(name)), filterIndex);
            });
        };
        const WindowAction closingSave = [](MainWindowFixture &fx, const QTemporaryDir &dir) {
            fx.runtime().answers << MsgBoxResult::Yes;
            fx.runtime().dialogAnswers << FileDialogAnswer{dir.filePath(QStringLiteral("out.csv")), 1};
            fx.form().close();
            QVERIFY(fx.form().isVisible());
        };
        QTest::newRow("Open, reading the file") << open << "" << int(FileStep::Read) << kOpenError;
        QTest::newRow("Open, filling the grid") << open << "" << int(FileStep::Fill) << kOpenError;
        QTest::newRow("Save as CSV, writing") << save("out.csv", 1) << "out.csv" << int(FileStep::Write) << kSaveError;
        QTest::newRow("Save as TAB, looking the cells over")
            << save("out.tab", 2) << "out.tab" << int(FileStep::Check) << kSaveError;
        QTest::newRow("Save as TAB, writing") << save("out.tab", 2) << "out.tab" << int(FileStep::Write) << kSaveError;
        QTest::newRow("closing save, writing") << closingSave << "out.csv" << int(FileStep::Write) << kSaveError;
    }

    void outOfMemory()
    {
        QFETCH(WindowAction, command);
        QFETCH(QString, saveTo);
        QFETCH(int, step);
        QFETCH(QString, message);
        QApplication::setQuitOnLastWindowClosed(false);
        writeFile(m_fx.filePath(QStringLiteral("big.csv")),
                  csvRecord({"new"}) + csvRecord({"rows"}) + csvRecord({"three"}));
        ScriptedRuntime &rt = m_fx.runtime();
        m_fx.grid().setTextMatrix(2, 0, QStringLiteral("7")); // a number not its row's
        const QString titleBefore = m_fx.form().Caption();
        const bool opening = saveTo.isEmpty();
        if (!opening)
            m_fx.grid().setTextMatrix(1, 3, QStringLiteral("a\tb"));
        setFileStepHook([step](FileStep at) {
            if (int(at) == step)
                throw std::bad_alloc();
        });
        const auto unhook = qScopeGuard([] { setFileStepHook({}); });
        command(m_fx, m_fx.folder());
        setFileStepHook({});
        QCOMPARE(rt.boxes.last().prompt, message);
        QCOMPARE(rt.boxes.last().style, int(MsgBoxStyle::Critical));
        for (const auto &box : rt.boxes)
            QVERIFY2(!box.prompt.contains(QLatin1String("bad_alloc")), qPrintable(box.prompt));
        QCOMPARE(rt.MousePointer(), 0);
        QCOMPARE(m_fx.form().Caption(), titleBefore);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.contact(1).value(0), QStringLiteral("张"));
        QCOMPARE(m_fx.contact(2), QStringList({"李", "娜"}));
        QCOMPARE(m_fx.numbers(), QStringList({"1", "7"}));
        QCOMPARE(m_fx.grid().HighLight(), 1);
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        if (!opening) {
            QVERIFY(!QFile::exists(m_fx.filePath(saveTo)));
            QVERIFY(m_fx.form().SaveCancelled);
        }

        // The next Open asks for its file again instead of retrying this one.
        rt.dialogs.clear();
        rt.answers << MsgBoxResult::No;
        m_fx.form().mnOpen_Click();
        QCOMPARE(rt.dialogs.size(), 1);
        QCOMPARE(rt.dialogs[0].mode, FileDialogRequest::Open);
    }

    // Whatever goes wrong in a closing save that nothing trapped, the window
    // and the list stay.
    void closingSaveErrorKeepsWindow()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        setFileStepHook([](FileStep at) {
            if (at == FileStep::Write)
                throw std::runtime_error("unexpected");
        });
        const auto unhook = qScopeGuard([] { setFileStepHook({}); });
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers << MsgBoxResult::Yes;
        rt.dialogAnswers << FileDialogAnswer{m_fx.filePath(QStringLiteral("out.csv")), 1};
        m_fx.form().close();
        QVERIFY(m_fx.form().isVisible());
        QCOMPARE(m_fx.grid().Rows(), 3);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
