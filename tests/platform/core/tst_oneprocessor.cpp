#include "platform/core/Parallel.h"
#include "platform/core/Processors.h"

#include <QDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

// With one processor to use, every parallel step runs on the calling thread
// one item after another, and the engine starts no thread at all.
class tst_OneProcessor : public QObject
{
    Q_OBJECT

    static int threadsOfThisProcess() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        setUsableProcessorsForTesting(1);
        // Qt Test's own watchdog may be one already.
        m_threadsBefore = threadsOfThisProcess();
    }

    void everyStepOnTheCallingThread_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("job of many items") << 0;
        QTest::newRow("background work") << 1;
        QTest::newRow("detached clean-up") << 2;
    }

    void everyStepOnTheCallingThread()
    {
        QFETCH(int, step);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        std::vector<int> ran;
        auto item = [&](qsizetype i) {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            ran.push_back(int(i));
        };
        switch (step) {
        case 0:
            forEachInParallel(1000, item);
            QCOMPARE(ran.size(), size_t(1000));
            break;
        case 1: {
            BackgroundWork work(8, item);
            QVERIFY(ran.empty()); // nobody else runs it
            work.finish();
            QCOMPARE(ran.size(), size_t(8));
            break;
        }
        case 2:
            runDetached([&] { item(0); });
            QCOMPARE(ran.size(), size_t(1)); // done before it returns
            break;
        }
        for (size_t i = 0; i < ran.size(); ++i)
            QCOMPARE(ran[i], int(i));
        QCOMPARE(elsewhere.load(), 0);
        QCOMPARE(parallelThreads(), 1);
        QCOMPARE(threadsOfThisProcess(), m_threadsBefore);
    }

private:
    int m_threadsBefore = 0;
};

QTEST_APPLESS_MAIN(tst_OneProcessor)
#include "tst_oneprocessor.moc"
