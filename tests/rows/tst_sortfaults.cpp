#include "MainWindowFixture.h"

#include "editing/ListHistory.h"
#include "platform/core/AllocationPoints.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QScopeGuard>
#include <QTest>

// A sort that runs out of memory, on whichever thread, leaves the rows in
// their order, keeps no step, and says 内存不足 (never the allocator's own
// English words): each of the sort's allocations is made to fail in turn.
class tst_SortFaults : public QObject
{
    Q_OBJECT

    struct ListState
    {
        QStringList names;
        QStringList numbers;
        int indicatorCol = -1;
        bool indicatorDescending = false;
        int undoSteps = 0;
        bool operator==(const ListState &) const = default;
    };

    ListState state()
    {
        return {columnTexts(m_fx.grid(), 1), m_fx.numbers(), m_fx.grid().sortIndicatorCol(),
                m_fx.grid().sortIndicatorDescending(), m_fx.form().history->stepCount()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fx.start();
        // Enough rows that the sort runs in slices on several threads.
        const QStringList names{QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("Li Na"),
                                QStringLiteral("阿"), QStringLiteral("赵六"), QStringLiteral("ēa")};
        for (int i = 0; i < 20'000; ++i)
            m_contacts << QStringList{names[(i * 7) % names.size()] + QString::number(i % 97)};
    }

    void cleanup() { stopCountingAllocationsForTesting(); }

    void everyAllocationFails_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::newRow("ascending") << false;
        QTest::newRow("descending") << true;
    }

    void everyAllocationFails()
    {
        QFETCH(bool, descending);
        ScriptedRuntime &rt = m_fx.runtime();
        const auto prepare = [&] {
            m_fx.setContacts(m_contacts);
            m_fx.form().history->reset(); // the header shows no order either
            if (descending)
                m_fx.grid().HeaderClick(1); // the second click sorts down
            rt.boxes.clear();
        };
        prepare();
        countAllocationsForTesting(0);
        m_fx.grid().HeaderClick(1);
        const qint64 allocations = allocationsCountedForTesting();
        stopCountingAllocationsForTesting();
        QVERIFY(rt.boxes.isEmpty());
        QCOMPARE(m_fx.grid().sortIndicatorDescending(), descending);
        QVERIFY(allocations >= 2);

        for (qint64 n = 1; n <= allocations; ++n) {
            prepare();
            const ListState before = state();
            countAllocationsForTesting(n);
            m_fx.grid().HeaderClick(1);
            stopCountingAllocationsForTesting();
            const QString where = QStringLiteral("allocation %1 of %2").arg(n).arg(allocations);
            QVERIFY2(rt.boxes.size() == 1, qPrintable(where));
            QCOMPARE(rt.boxes.first().prompt, QStringLiteral("内存不足"));
            QVERIFY2(state() == before, qPrintable(where));
        }
    }

private:
    MainWindowFixture m_fx;
    QList<QStringList> m_contacts;
};

QTEST_MAIN(tst_SortFaults)
#include "tst_sortfaults.moc"
