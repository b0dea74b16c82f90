#include "RecoveryTestSupport.h"

#include "files/RecoveryStore.h"

#include "platform/core/PackedRow.h"
#include "platform/grid/model/GridModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void startList(GridModel &grid)
{
    grid.setCols(4);
    grid.setRows(4);
    for (int r = 1; r < 4; ++r) {
        grid.setTextMatrix(r, 0, QString::number(r));
        grid.setTextMatrix(r, 1, QStringLiteral("联系人%1").arg(r));
    }
}

std::vector<PackedRow> manyRows(int n)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int i = 0; i < n; ++i) {
        builder.append(QStringLiteral("批量%1").arg(n - i));
        builder.append(QStringLiteral("0571-%1").arg(i));
        rows.push_back(builder.take());
    }
    return rows;
}

// The changes a window made before it died, by name.
void makeChanges(GridModel &grid, RecoveryStore &store, const QString &scenario, const QString &listFile)
{
    if (scenario == QLatin1String("clean")) {
        grid.setTextMatrix(1, 2, QStringLiteral("改"));
        store.markClean(listFile);
        return;
    }
    if (scenario == QLatin1String("edits over a file"))
        store.markClean(listFile);
    grid.setTextMatrix(1, 2, QStringLiteral("张伟"));
    grid.setTextMatrix(2, 3, QStringLiteral("13800138000"));
    if (scenario == QLatin1String("edits") || scenario == QLatin1String("edits over a file"))
        return;
    // Every kind of change, a large one among them (a snapshot), and changes
    // after it in two flushes.
    grid.AddItem(QStringLiteral("4\t新\t加"));
    grid.removeRowKeepingFixedCols(2);
    store.flush();
    grid.appendPackedRows(manyRows(300000), grid.Rows());
    grid.sortRows(1, grid.Rows() - 1, 1, 1, false);
    store.flush();
    grid.insertRowKeepingFixedCols(1, PackedRow(), QStringLiteral("x"));
    grid.setTextMatrix(3, 1, QStringLiteral("最后"));
    grid.permuteRows(1, {2, 0, 1});
}

} // namespace

// The recovery store on disk: what a window that died leaves, what the next
// start finds in it, and what it never leaves.
class tst_RecoveryStore : public QObject
{
    Q_OBJECT

public:
    // The child process: makes the changes of `scenario`, waits until they
    // are on disk, prints the list's texts and dies without cleaning up.
    static int dieAfter(const QString &folder, const QString &scenario, const QString &listFile)
    {
        GridModel grid;
        startList(grid);
        RecoveryStore store(grid, folder);
        makeChanges(grid, store, scenario, listFile);
        // The store hands the changes over by itself after its delay; the
        // flush then only waits for the writer, which a busy machine (a test
        // run on every core) may hold up. The end-to-end test times it.
        QTest::qWait(RecoveryStore::kFlushDelayMs * 3);
        store.flush();
        printAndDie(storeTexts(grid.cellStore()));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->filePath(QStringLiteral("state/fonaro/recovery"));
        m_list = m_dir->filePath(QStringLiteral("通讯录.csv"));
        QFile file(m_list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"a\"\r\n");
    }

    void abandonedStoreGivesTheListBack_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("changes");
        QTest::newRow("edits of a new list") << "edits" << true << 2;
        QTest::newRow("edits over a file") << "edits over a file" << true << 2;
        QTest::newRow("every kind, snapshots between") << "every kind" << true << 11;
        QTest::newRow("saved: nothing unsaved") << "clean" << false << 0;
    }

    void abandonedStoreGivesTheListBack()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, offered);
        const QStringList expected = runDyingWindow(scenario);
        QVERIFY(!expected.isEmpty());
        std::vector<AbandonedRecovery> found = AbandonedRecovery::find(m_folder);
        QCOMPARE(found.size(), size_t(offered ? 1 : 0));
        if (!offered) {
            QCOMPARE(QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QCOMPARE(storeTexts(found[0].load()), expected);
        QTEST(found[0].changeCount(), "changes");
        QVERIFY(found[0].lastChange().secsTo(QDateTime::currentDateTime()) < 60);
        QCOMPARE(found[0].listFile(), scenario == QLatin1String("edits over a file") ? m_list : QString());
        QVERIFY(!found[0].listFileChanged());
        // While one start holds it, another start does not see it.
        QCOMPARE(AbandonedRecovery::find(m_folder).size(), size_t(0));
        found[0].discard();
        QCOMPARE(QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void changedListFileIsTold()
    {
        runDyingWindow(QStringLiteral("edits over a file"));
        QFile file(m_list);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\"b\"\r\n");
        file.close();
        const std::vector<AbandonedRecovery> found = AbandonedRecovery::find(m_folder);
        QCOMPARE(found.size(), size_t(1));
        QVERIFY(found[0].listFileChanged());
    }

    // A running window's store is never offered, holds only what is
    // private to the user, and goes with the window.
    void liveStoreIsPrivateAndGoes()
    {
        GridModel grid;
        startList(grid);
        QString path;
        {
            RecoveryStore store(grid, m_folder);
            QVERIFY(store.isActive());
            path = store.path();
            grid.setTextMatrix(1, 1, QStringLiteral("改"));
            store.flush();
            QCOMPARE(AbandonedRecovery::find(m_folder).size(), size_t(0));
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(m_folder).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0700u);
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0700u);
            for (const QFileInfo &file : QDir(path).entryInfoList(QDir::Files)) {
                QCOMPARE(::stat(QFile::encodeName(file.absoluteFilePath()).constData(), &st), 0);
                QVERIFY2((st.st_mode & 0077) == 0, qPrintable(file.fileName()));
            }
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    // A store that cannot be written stops recording, says so once, and
    // the list goes on taking edits: a folder that cannot be made, or one
    // that goes away (a full or lost disk) while the window runs.
    void unwritableStoreNeverStopsEditing_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("cannot be made") << true;
        QTest::newRow("lost while running") << false;
    }

    void unwritableStoreNeverStopsEditing()
    {
        QFETCH(bool, atStart);
        if (atStart) {
            // A file where a folder should be: even root cannot make it.
            QFile blocker(m_dir->filePath(QStringLiteral("state")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        GridModel grid;
        startList(grid);
        RecoveryStore store(grid, m_folder);
        QSignalSpy unavailable(&store, &RecoveryStore::unavailable);
        if (!atStart) {
            QVERIFY(store.isActive());
            // The writer is still tidying the new folder: a removal racing it
            // could leave a file behind.
            store.flush();
            QVERIFY(QDir(store.path()).removeRecursively());
        }
        grid.setTextMatrix(1, 1, QStringLiteral("照样改"));
        store.flush();
        QVERIFY(unavailable.wait(2000));
        QVERIFY(!store.isActive());
        grid.setTextMatrix(2, 1, QStringLiteral("还能改"));
        store.flush();
        QTest::qWait(50);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("照样改"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("还能改"));
        QCOMPARE(unavailable.count(), 1);
        QVERIFY(!unavailable.first().value(0).toString().isEmpty());
    }

private:
    QStringList runDyingWindow(const QString &scenario)
    {
        return linesOfDyingChild({QStringLiteral("--die-after"), m_folder, scenario, m_list});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_list;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--die-after")
        return tst_RecoveryStore::dieAfter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                           QString::fromLocal8Bit(argv[4]));
    tst_RecoveryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recoverystore.moc"
