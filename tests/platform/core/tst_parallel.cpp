#include "platform/core/Parallel.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

// The program's worker threads serve every parallel job: each item must run
// exactly once, a failure must reach the caller, and jobs started from inside
// a job or from several threads at once must all finish.
class tst_Parallel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyItemOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("one per core") << parallelThreads();
        QTest::newRow("many small") << 100'000;
    }

    void everyItemOnce()
    {
        QFETCH(int, count);
        // Twice: the second job finds the workers started by the first.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            forEachInParallel(count, [&](qsizetype i) { ++runs[size_t(i)]; });
            for (int i = 0; i < count; ++i)
                QCOMPARE(runs[size_t(i)].load(), 1);
        }
    }

    void failureReachesTheCaller()
    {
        constexpr int kCount = 1000;
        std::atomic<int> ran{0};
        bool caught = false;
        try {
            forEachInParallel(kCount, [&](qsizetype i) {
                ++ran;
                if (i == 0)
                    throw std::runtime_error("piece 0");
                // Slow items, so that the failure comes before they are all taken.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        } catch (const std::runtime_error &error) {
            caught = QByteArray(error.what()) == "piece 0";
        }
        QVERIFY(caught);
        // Items not yet taken when the failure came are never started.
        QVERIFY(ran.load() < kCount);
        // And the workers serve the next job as before.
        std::atomic<int> after{0};
        forEachInParallel(64, [&](qsizetype) { ++after; });
        QCOMPARE(after.load(), 64);
    }

    void nestedAndConcurrentJobsFinish()
    {
        std::atomic<int> inner{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&inner] {
                forEachInParallel(32, [&inner](qsizetype) {
                    forEachInParallel(32, [&inner](qsizetype) { ++inner; });
                });
            });
        }
        for (std::thread &caller : callers)
            caller.join();
        QCOMPARE(inner.load(), 4 * 32 * 32);
    }

    // Work handed to the workers while the caller does its own: every item
    // once, a failure at finish(), and items no worker began run there.
    void backgroundWork_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failing"); // -1: none
        QTest::newRow("one item") << 1 << -1;
        QTest::newRow("more items than workers") << 4 * parallelThreads() << -1;
        QTest::newRow("a failing item") << 8 << 3;
    }

    void backgroundWork()
    {
        QFETCH(int, count);
        QFETCH(int, failing);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        BackgroundWork work(count, [&](qsizetype i) {
            ++runs[size_t(i)];
            if (i == failing)
                throw std::runtime_error("item");
        });
        // The caller busy meanwhile with a job of its own.
        std::atomic<int> own{0};
        forEachInParallel(256, [&](qsizetype) { ++own; });
        bool caught = false;
        try {
            work.finish();
        } catch (const std::runtime_error &) {
            caught = true;
        }
        QCOMPARE(caught, failing >= 0);
        QCOMPARE(own.load(), 256);
        if (failing < 0) {
            for (int i = 0; i < count; ++i)
                QCOMPARE(runs[size_t(i)].load(), 1);
        }
    }

    void detachedWorkRuns()
    {
        std::atomic<int> ran{0};
        for (int i = 0; i < 16; ++i)
            runDetached([&ran] { ++ran; });
        QTRY_COMPARE(ran.load(), 16);
    }
};

QTEST_APPLESS_MAIN(tst_Parallel)
#include "tst_parallel.moc"
