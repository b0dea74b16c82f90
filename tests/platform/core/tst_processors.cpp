#include "platform/core/Processors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The engine is sized by the processors the process may use: its affinity
// mask, bounded by the CPU quota of its control group and of each above it.
class tst_Processors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowed_data()
    {
        QTest::addColumn<int>("affinity");
        QTest::addColumn<QByteArrayList>("quotas");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole machine") << 15 << QByteArrayList{} << 15;
        QTest::newRow("taskset -c 0") << 1 << QByteArrayList{} << 1;
        QTest::newRow("taskset -c 0,1") << 2 << QByteArrayList{"max 100000\n"} << 2;
        QTest::newRow("no quota") << 8 << QByteArrayList{"max 100000\n", "max 100000\n"} << 8;
        QTest::newRow("two processors' time") << 15 << QByteArrayList{"200000 100000\n"} << 2;
        QTest::newRow("one and a half rounds up") << 15 << QByteArrayList{"150000 100000\n"} << 2;
        QTest::newRow("a tenth is still one") << 15 << QByteArrayList{"10000 100000\n"} << 1;
        QTest::newRow("quota above the mask") << 4 << QByteArrayList{"800000 100000\n"} << 4;
        QTest::newRow("parent group stricter") << 15 << QByteArrayList{"max 100000", "300000 100000"} << 3;
        QTest::newRow("own group stricter") << 15 << QByteArrayList{"100000 50000", "800000 100000"} << 2;
        QTest::newRow("quota without period") << 6 << QByteArrayList{"100000"} << 6;
        QTest::newRow("unreadable quota") << 6 << QByteArrayList{"lots 100000"} << 6;
        QTest::newRow("zero period") << 6 << QByteArrayList{"100000 0"} << 6;
        QTest::newRow("mask unknown") << 0 << QByteArrayList{} << 1;
        QTest::newRow("mask unknown, quota known") << 0 << QByteArrayList{"400000 100000"} << 4;
    }

    void allowed()
    {
        QFETCH(int, affinity);
        QFETCH(QByteArrayList, quotas);
        QFETCH(int, expected);
        QCOMPARE(processorsAllowed(affinity, std::vector<QByteArray>(quotas.begin(), quotas.end())), expected);
    }

    // The quota files are found from the process's own group up to the root.
    void quotaFilesOfTheGroup_data()
    {
        QTest::addColumn<QByteArray>("selfCgroup");
        QTest::addColumn<QStringList>("files"); // "folder=contents"
        QTest::addColumn<QByteArrayList>("expected");
        const QStringList tree{QStringLiteral("=max 100000"), QStringLiteral("app=300000 100000"),
                               QStringLiteral("app/job=100000 100000")};
        QTest::newRow("own group first") << QByteArray("0::/app/job\n") << tree
                                         << QByteArrayList{"100000 100000", "300000 100000", "max 100000"};
        QTest::newRow("middle group") << QByteArray("0::/app\n") << tree
                                      << QByteArrayList{"300000 100000", "max 100000"};
        QTest::newRow("root group") << QByteArray("0::/\n") << tree << QByteArrayList{"max 100000"};
        QTest::newRow("hybrid: v1 lines before") << QByteArray("4:memory:/x\n1:cpu:/\n0::/app\n") << tree
                                                 << QByteArrayList{"300000 100000", "max 100000"};
        QTest::newRow("group without a file") << QByteArray("0::/app/job/step\n") << tree
                                              << QByteArrayList{"100000 100000", "300000 100000", "max 100000"};
        QTest::newRow("no v2 line") << QByteArray("1:cpu:/\n") << tree << QByteArrayList{"max 100000"};
        QTest::newRow("no files") << QByteArray("0::/app\n") << QStringList{} << QByteArrayList{};
    }

    void quotaFilesOfTheGroup()
    {
        QFETCH(QByteArray, selfCgroup);
        QFETCH(QStringList, files);
        QFETCH(QByteArrayList, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &file : files) {
            const QString folder = file.section(u'=', 0, 0);
            QVERIFY(QDir(root.path()).mkpath(folder.isEmpty() ? QStringLiteral(".") : folder));
            QFile out(root.filePath(folder.isEmpty() ? QStringLiteral("cpu.max") : folder + QStringLiteral("/cpu.max")));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.section(u'=', 1).toUtf8() + '\n');
        }
        std::vector<QByteArray> found = cpuMaxContents(root.path(), selfCgroup);
        QByteArrayList trimmed;
        for (const QByteArray &contents : found)
            trimmed << contents.trimmed();
        QCOMPARE(trimmed, expected);
    }

    void thisProcessHasAtLeastOne() { QVERIFY(usableProcessors() >= 1); }
};

QTEST_APPLESS_MAIN(tst_Processors)
#include "tst_processors.moc"
