#include "MainWindowFixture.h"
#include "RecoveryTestSupport.h"

#include "editing/ListHistory.h"
#include "files/RecoveryCommands.h"
#include "files/RecoveryStore.h"
#include "files/TransferCommands.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QSettings>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

void select(FlexGrid &grid, int row, int col, int rowSel, int colSel)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setRowSel(rowSel);
    grid.setColSel(colSel);
}

// One record of a list file: 21 fields in quotes.
QByteArray record(const QStringList &cells)
{
    QStringList fields = cells;
    while (fields.size() < 21)
        fields << QString();
    return (QLatin1Char('"') + fields.join(QStringLiteral("\",\"")) + QStringLiteral("\"\r\n")).toUtf8();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The window's commands that change the list, one after another: an edit,
// Add, Copy, Delete, a header sort, the 排序 button, a paste, a cut, a clear,
// undo and redo, an import.
void everyCommand(MainWindowFixture &fx, const QString &folder)
{
    frmMain &form = fx.form();
    FlexGrid &grid = fx.grid();
    fx.setContacts({{"张三", "", "经理"}, {"李四", "Li"}, {"王五"}, {"赵六", "", "", "", "0571-8765432"}});
    form.history->commitCellText(1, 1, QStringLiteral("张伟"));
    form.AddGridLine();
    grid.setRow(2);
    form.CopyLine();
    grid.setRow(1);
    fx.runtime().answers << MsgBoxResult::Yes;
    form.DeleteGridLine();
    fx.settle();
    form.MSFlexGrid1_HeaderClick(1);
    form.PreSort();
    grid.setCol(5); // the column picked sorts
    fx.settle();
    QGuiApplication::clipboard()->setText(QStringLiteral("p\tq\r\nr\ts"));
    select(grid, 2, 2, 2, 2);
    form.mnPaste->trigger();
    select(grid, 3, 1, 3, 2);
    form.mnCut->trigger();
    select(grid, 1, 3, 2, 3);
    form.mnClear->trigger();
    form.mnUndo->trigger();
    form.mnUndo->trigger();
    form.mnRedo->trigger();
    fx.runtime().dialogAnswers << FileDialogAnswer{
        writeFile(folder + QStringLiteral("/in.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:钱七\r\nN:钱;七;;;\r\n"
                                                       "TEL;TYPE=CELL:13900000002\r\nEND:VCARD\r\n"),
        1};
    form.transfers->importContacts();
    fx.settle();
}

} // namespace

// Unsaved work through the window: what a window that died left is offered
// at the next start and comes back exactly; a list equal to its file keeps
// nothing; the recent files.
class tst_RecoveryCommands : public QObject
{
    Q_OBJECT

public:
    // The child process: a window that makes the changes of `scenario`,
    // prints its grid once they had time to reach the disk, and dies.
    static int dieAfter(const QString &scenario, const QString &folder)
    {
        MainWindowFixture fx;
        fx.start();
        if (scenario == QLatin1String("edits over a file")) {
            fx.runtime().answers << MsgBoxResult::No; // Open asks first
            fx.form().OpenFileName = folder + QStringLiteral("/list.csv");
            fx.form().mnOpen_Click();
            fx.form().history->commitCellText(1, 2, QStringLiteral("改过"));
        } else if (scenario == QLatin1String("every command")) {
            everyCommand(fx, folder);
        } else {
            fx.setContacts({{"张伟", "", "", "", "", "", "13800138000"}});
        }
        // Half a second to hand the changes over, then the write and sync,
        // which a busy machine may hold up: the flush waits for the writer.
        QTest::qWait(1500);
        fx.form().recovery->flush();
        printAndDie(gridTexts(fx.grid()));
    }

private Q_SLOTS:
    void init()
    {
        QDir(RecoveryStore::defaultFolder()).removeRecursively();
        m_dir = std::make_unique<QTemporaryDir>();
        writeFile(list(), record({"甲", "乙"}) + record({"丙", "丁"}));
    }

    void startUpQuestion_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("answer"); // 0 恢复, 1 丢弃, 2 以后再说
        QTest::newRow("every command, 恢复") << "every command" << 0;
        QTest::newRow("丢弃") << "edits" << 1;
        QTest::newRow("以后再说") << "edits" << 2;
        QTest::newRow("a file's list, 恢复") << "edits over a file" << 0;
    }

    void startUpQuestion()
    {
        QFETCH(QString, scenario);
        QFETCH(int, answer);
        const QStringList died = runDyingWindow(scenario);
        QVERIFY(!died.isEmpty());
        // A file given on the command line too: the question comes first.
        m_fx.start(QStringLiteral("\"%1\"").arg(list()), [answer](ScriptedRuntime &rt) { rt.choices << answer; });
        ScriptedRuntime &rt = m_fx.runtime();
        QVERIFY(!rt.boxes.isEmpty());
        QCOMPARE(rt.boxes[0].style, -1);
        QVERIFY2(rt.boxes[0].prompt.startsWith(QStringLiteral("Fonaro 上次没有正常退出，找到未保存的修改：\n")),
                 qPrintable(rt.boxes[0].prompt));
        QVERIFY(rt.boxes[0].prompt.endsWith(QStringLiteral("要恢复吗？")));
        QCOMPARE(rt.choiceButtons[0], QStringList({"恢复", "丢弃", "以后再说"}));
        const bool overFile = scenario == QLatin1String("edits over a file");
        QCOMPARE(rt.boxes[0].prompt.contains(QStringLiteral("list.csv")), overFile);
        QVERIFY2(!rt.boxes[0].prompt.contains(QStringLiteral("已被修改")), qPrintable(rt.boxes[0].prompt));
        QVERIFY(rt.boxes[0].prompt.contains(QStringLiteral("处修改")));
        const int storesLeft = int(QDir(RecoveryStore::defaultFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        if (answer == 0) {
            QCOMPARE(gridTexts(m_fx.grid()), died);
            QVERIFY(m_fx.form().history->isModified());
            QCOMPARE(m_fx.form().listFile.fileName(), overFile ? list() : QString());
            QCOMPARE(m_fx.form().Caption(), overFile ? QStringLiteral("通讯录---") + list() : QStringLiteral("Fonaro"));
            QCOMPARE(storesLeft, 1); // this window's own, the old one gone
        } else {
            // The file named on the command line opens as it would have.
            QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("甲"));
            QCOMPARE(storesLeft, answer == 2 ? 2 : 1);
        }
        // 以后再说 keeps it for the next start.
        m_fx.start({}, [](ScriptedRuntime &rt) { rt.choices << 1; });
        QCOMPARE(m_fx.runtime().boxes.size() > 0 && m_fx.runtime().boxes[0].style == -1, answer == 2);
    }

    void changedFileIsTold()
    {
        runDyingWindow(QStringLiteral("edits over a file"));
        writeFile(list(), record({"别人改了"}));
        m_fx.start({}, [](ScriptedRuntime &rt) { rt.choices << 0; });
        QVERIFY(m_fx.runtime().boxes[0].prompt.contains(QStringLiteral("已被修改")));
        // The user's list, not the file as it is now.
        QCOMPARE(m_fx.grid().TextMatrix(1, 2), QStringLiteral("改过"));
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("甲"));
    }

    // A list equal to its file keeps nothing on disk: after a save, Open and
    // New; a close answered 否 removes the store; a close whose save fails
    // keeps it.
    void cleanEnds()
    {
        m_fx.start();
        frmMain &form = m_fx.form();
        const QString store = form.recovery->store().path();
        auto unsaved = [&] {
            form.recovery->flush();
            return !QDir(store).entryList({QStringLiteral("snapshot-*")}, QDir::Files).isEmpty();
        };
        QVERIFY(!unsaved());
        form.history->commitCellText(1, 1, QStringLiteral("新"));
        QVERIFY(unsaved());
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir->filePath(QStringLiteral("saved.csv")), 1};
        form.mnSave_Click();
        QVERIFY(!unsaved());
        form.history->commitCellText(1, 1, QStringLiteral("再改"));
        QVERIFY(unsaved());
        m_fx.runtime().answers << MsgBoxResult::No;
        form.mnNew_Click();
        QVERIFY(!unsaved());

        // A close whose save fails: the window and its store stay.
        QApplication::setQuitOnLastWindowClosed(false);
        form.history->commitCellText(1, 1, QStringLiteral("又改"));
        m_fx.runtime().answers << MsgBoxResult::Yes;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir->filePath(QStringLiteral("no/such/folder.csv")), 1};
        form.close();
        QVERIFY(form.isVisible());
        QVERIFY(unsaved());
        // 否: the window goes, and its store with it.
        m_fx.runtime().answers << MsgBoxResult::No;
        form.close();
        QVERIFY(!form.isVisible());
        m_fx.start();
        QVERIFY(!QFileInfo::exists(store));
    }

    // Lists opened or saved go first in 最近打开的文件; choosing one opens it
    // as 打开 does, the save question first.
    void recentFiles()
    {
        QSettings(QStringLiteral("Kontavo"), QStringLiteral("Fonaro")).remove(QStringLiteral("recent"));
        m_fx.start();
        frmMain &form = m_fx.form();
        m_fx.runtime().answers << MsgBoxResult::No;
        form.OpenFileName = list();
        form.mnOpen_Click();
        m_fx.settle();
        form.history->commitCellText(1, 1, QStringLiteral("改"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir->filePath(QStringLiteral("另存.csv")), 1};
        form.mnSave_Click();
        m_fx.settle();
        Q_EMIT form.recentMenu->aboutToShow();
        QStringList names;
        for (QAction *action : form.recentMenu->actions())
            names << action->text();
        QCOMPARE(names.mid(0, 2), QStringList({"&1 另存.csv", "&2 list.csv"}));
        form.history->commitCellText(1, 1, QStringLiteral("未存"));
        m_fx.runtime().boxes.clear();
        m_fx.runtime().answers << MsgBoxResult::No;
        form.recentMenu->actions().at(1)->trigger();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
        QCOMPARE(form.listFile.fileName(), list());
        QCOMPARE(m_fx.grid().TextMatrix(1, 1), QStringLiteral("甲"));
    }

private:
    QString list() const { return m_dir->filePath(QStringLiteral("list.csv")); }

    QStringList runDyingWindow(const QString &scenario)
    {
        return linesOfDyingChild({QStringLiteral("--die-after"), scenario, m_dir->path()});
    }

    MainWindowFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--die-after")
        return tst_RecoveryCommands::dieAfter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_RecoveryCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recoverycommands.moc"
