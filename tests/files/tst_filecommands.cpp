#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kMissing = QStringLiteral("文件不存在！");
const QString kUnsupported = QStringLiteral("不支持的文件格式！");
const QString kOpenError = QStringLiteral("文件打开错误！");
const QString kSaveError = QStringLiteral("保存文件错误！");

QByteArray csvRecord(const QStringList &cells)
{
    QByteArray out;
    for (int i = 0; i < 21; ++i) {
        if (i > 0)
            out += ',';
        out += '"' + cells.value(i).toUtf8() + '"';
    }
    return out + "\r\n";
}

} // namespace

// Open, Save and the start-up open through the scripted runtime.
class tst_FileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_fx.start();
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
        m_fx.grid().setRow(2);
        m_fx.grid().setCol(2);
    }

    void openTwoRecords()
    {
        const QString path = m_dir.filePath(QStringLiteral("two.csv"));
        writeFile(path, csvRecord({"a", "007"}) + csvRecord({"b", "\"x\""}));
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
        QVERIFY(m_fx.runtime().boxes.isEmpty());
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
        const QString path = m_dir.filePath(QStringLiteral("three.tab"));
        writeFile(path, "a\rb\rc\r\n");
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().Command1[2]->click();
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
        // The status bar changes only with the cursor: a failed read leaves
        // it on the header row, saying so, whatever was read.
        QTest::addColumn<QString>("status");
        QTest::newRow("missing list.csv") << "list.csv" << QByteArray() << QStringList{kMissing, kOpenError} << 3
                                          << "行2/2 列2/21";
        QTest::newRow("LIST.CSV has no kind") << "LIST.CSV" << QByteArray("\"a\"\r\n")
                                              << QStringList{kUnsupported, kOpenError} << 3 << "行2/2 列2/21";
        QTest::newRow("a folder named list.tab") << "dir.tab" << QByteArray() << QStringList{kMissing, kOpenError} << 3
                                                 << "行2/2 列2/21";
        QTest::newRow("0-byte list.tab") << "list.tab" << QByteArray("") << QStringList{kOpenError} << 1
                                         << "行0/0 列2/21";
        QTest::newRow("a record cut short keeps what was read")
            << "cut.csv" << QByteArray(csvRecord({"a"}) + "\"b\",\"c\"\r\n") << QStringList{kOpenError} << 3
            << "行0/0 列2/21";
    }

    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        if (name == QLatin1String("dir.tab"))
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        else if (!content.isNull())
            writeFile(path, content);
        const QString titleBefore = m_fx.form().Caption();
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        QStringList shown;
        for (const auto &box : m_fx.runtime().boxes)
            shown << box.prompt;
        QTEST(shown, "messages");
        QTEST(m_fx.grid().Rows(), "rowsAfter");
        QTEST(m_fx.statusText(), "status");
        QCOMPARE(m_fx.form().Caption(), titleBefore);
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
        QCOMPARE(boxes.last().style, 16);
    }

    void openCancelledChangesNothing()
    {
        m_fx.form().mnOpen_Click();
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
        QCOMPARE(m_fx.grid().Row(), 2);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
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
        writeFile(m_dir.filePath(QStringLiteral("my list.csv")), csvRecord({"from", "file"}));
        m_fx.start(commandLine.replace(QLatin1String("%1"), m_dir.path()));
        QTEST(int(m_fx.runtime().dialogs.size()), "dialogs");
        if (m_fx.runtime().dialogs.isEmpty()) {
            QCOMPARE(m_fx.contact(1), QStringList({"from", "file"}));
            QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---%1/my list.csv").arg(m_dir.path()));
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
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir.filePath(name), filterIndex};
        m_fx.form().mnSave_Click();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(!m_fx.form().SaveCancelled);
        const QString path = m_dir.filePath(written);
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
        const QString path = m_dir.filePath(QStringLiteral("edit.tab"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 2};
        m_fx.form().mnSave_Click();
        QVERIFY(readFile(path).startsWith("x\t"));
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + path);
    }

    void saveWritesCodePage936()
    {
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("a")}});
        const QString path = m_dir.filePath(QStringLiteral("gbk.csv"));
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
        const QString path = m_dir.filePath(QStringLiteral("empty.tab"));
        writeFile(path, "old");
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 2};
        m_fx.form().mnSave_Click();
        QVERIFY(!m_fx.form().SaveCancelled);
        QCOMPARE(readFile(path), QByteArray(""));
    }

    void saveTwiceStartsWithTheFirstName()
    {
        const QString path = m_dir.filePath(QStringLiteral("first.csv"));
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
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.csv");
        writeFile(path, "old bytes");
        if (readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, kSaveError);
        QCOMPARE(m_fx.runtime().boxes[0].style, 16);
        QVERIFY(m_fx.form().SaveCancelled);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---") + path);
        QCOMPARE(readFile(path), QByteArray("old bytes"));
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    void saveOverAFolderFails()
    {
        const QString path = m_dir.filePath(QStringLiteral("folder.csv"));
        QVERIFY(QDir().mkpath(path));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QCOMPARE(m_fx.runtime().boxes.value(0).prompt, kSaveError);
        QVERIFY(m_fx.form().SaveCancelled);
        QVERIFY(QFileInfo(path).isDir());
    }

private:
    QTemporaryDir m_dir;
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
