// What keeping unsaved changes safe costs, at 100,000 and 1,000,000
// contacts: a committed edit on the interface thread with the recovery
// store recording it (against the edit alone), and a snapshot of the whole
// list: the handles taken on the interface thread and the bytes written and
// synced on the store's own thread.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "files/RecoveryStore.h"
#include "files/format/RecoveryJournal.h"
#include "platform/grid/FlexGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using benchmark::State;

std::string name(const std::string &what, int rows)
{
    return what + "/" + sizeLabel(rows);
}

void editCells(State &state, FlexGrid &grid, int rows, RecoveryStore *store)
{
    const QString texts[2] = {QStringLiteral("张伟"), QStringLiteral("13800138000")};
    int i = 0;
    for (auto _ : state) {
        const int row = 1 + int((qint64(i) * 7919) % rows);
        grid.setTextMatrix(row, 1 + i % 21, texts[i & 1]);
        if (++i % 4096 == 0 && store) {
            // The writer takes the batch now and then, as its timer would.
            state.PauseTiming();
            store->flush();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void changeWithStore(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    QTemporaryDir dir;
    RecoveryStore store(session.grid(), dir.filePath(QStringLiteral("recovery")));
    store.markClean(QString());
    editCells(state, session.grid(), rows, &store);
}

void changeAlone(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    editCells(state, session.grid(), rows, nullptr);
}

void snapshotTake(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    for (auto _ : state) {
        RowStore copy = session.grid().cellStore();
        benchmark::DoNotOptimize(copy.rowCount());
        state.PauseTiming();
        copy = RowStore();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void snapshotWrite(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    const RowStore copy = session.grid().cellStore();
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile out(dir.filePath(QStringLiteral("snapshot")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeSnapshot(out, copy) || !out.flush()
            || ::fdatasync(out.handle()) != 0)
            state.SkipWithError("the snapshot could not be written");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

template<typename Fn>
benchmark::internal::Benchmark *addCase(const std::string &what, int rows, BenchSession &session, Fn fn)
{
    return addBenchmark(name(what, rows), [&session, rows, fn](State &state) { fn(state, session, rows); });
}

} // namespace

void registerRecoveryBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : session.sizes()) {
        addCase("Recovery/EditRecorded", rows, session, changeWithStore)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
        addCase("Baseline/EditAlone", rows, session, changeAlone)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
        wholeList(addCase("Recovery/SnapshotTake", rows, session, snapshotTake), rows);
        wholeList(addCase("Recovery/SnapshotWrite", rows, session, snapshotWrite), rows);
    }
    for (const int rows : session.sizes()) {
        const std::string size = " " + sizeLabel(rows);
        report.compare("Edit with its recovery record" + size, name("Recovery/EditRecorded", rows),
                       {name("Baseline/EditAlone", rows)}, "the same edit with no recovery store");
        report.compare("Recovery snapshot, interface thread" + size, name("Recovery/SnapshotTake", rows),
                       {name("Recovery/SnapshotWrite", rows)}, "writing and syncing it on the store's thread");
    }
}
