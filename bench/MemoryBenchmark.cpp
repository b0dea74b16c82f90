// What a million contacts cost in memory once opened: resident set size
// after the main window read the CSV file, against the UTF-16 size of the
// cell texts it holds. Runs first, before other benchmarks leave freed heap
// behind that the list could reuse unseen.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"
#include "ProcessMemory.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "files/TransferCommands.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/TransferText.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

using benchmark::State;

qint64 gridTextBytes(const FlexGrid &grid)
{
    qint64 units = 0;
    for (int r = 1; r < grid.Rows(); ++r)
        units += grid.cellView(r, 0).size() + grid.bodyRow(r).textSize();
    return 2 * units;
}

void openedListMemory(State &state, BenchSession &session, int rows)
{
    const QString path = session.filePath(ContactFormat::Csv, rows);
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyGrid();
        session.settle();
        returnFreedMemory();
        const qint64 residentBefore = residentBytes();
        const qint64 heapBefore = heapInUse();
        resetPeakResident();
        state.ResumeTiming();

        try {
            form.ReadCsvRows(path);
        } catch (const ProgramError &) {
            state.SkipWithError("the contact file did not read");
            break;
        }

        state.PauseTiming();
        session.settle();
        const qint64 peak = peakResidentBytes() - residentBefore;
        returnFreedMemory();
        const qint64 resident = residentBytes() - residentBefore;
        const qint64 heap = heapInUse() - heapBefore;
        const qint64 text = gridTextBytes(grid);
        const qint64 file = session.fileSize(ContactFormat::Csv, rows);
        state.counters["resident_MB"] = double(resident) / 1e6;
        state.counters["heap_MB"] = double(heap) / 1e6;
        state.counters["peak_during_open_MB"] = double(peak) / 1e6;
        state.counters["text_MB"] = double(text) / 1e6;
        state.counters["file_MB"] = double(file) / 1e6;
        state.counters["bytes_per_text_byte"] = double(resident) / double(text);
        state.counters["heap_per_text_byte"] = double(heap) / double(text);
        state.counters["peak_per_text_byte"] = double(peak) / double(text);
        std::printf("%d contacts opened: %.1f MB resident (%.1f MB heap in use, %.1f MB at the "
                    "peak of the open) for %.1f MB of UTF-16 cell text (%.2fx); file %.1f MB\n",
                    grid.Rows() - 1, double(resident) / 1e6, double(heap) / 1e6,
                    double(peak) / 1e6, double(text) / 1e6, double(resident) / double(text),
                    double(file) / 1e6);
        state.ResumeTiming();
    }
}

// The same for 导入 of the list's own header-row export of those contacts
// (the mapping as guessed), through the window's command: the peak above
// the empty list while the file is read, mapped and appended, against the
// same UTF-16 text, to be set beside the open's peak.
void importedListMemory(State &state, BenchSession &session, int rows)
{
    const QString path = session.scratchPath(QStringLiteral("memory-import.csv"));
    writeTransferFile(path, writeHeaderCsv(session.contacts(rows)));
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    form.transfers->setHeaderMappingChoice([](HeaderCsvSource &, std::vector<int> &) { return true; });
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyGrid();
        form.history->reset();
        session.settle();
        returnFreedMemory();
        const qint64 residentBefore = residentBytes();
        resetPeakResident();
        state.ResumeTiming();

        form.transfers->importFile(path);

        state.PauseTiming();
        session.settle();
        const qint64 peak = peakResidentBytes() - residentBefore;
        if (grid.Rows() - 1 < rows) {
            state.SkipWithError("the import lost contacts");
            break;
        }
        const qint64 text = gridTextBytes(grid);
        state.counters["peak_during_import_MB"] = double(peak) / 1e6;
        state.counters["text_MB"] = double(text) / 1e6;
        state.counters["peak_per_text_byte"] = double(peak) / double(text);
        std::printf("%d contacts imported from a header-row CSV: %.1f MB at the peak of the import for "
                    "%.1f MB of UTF-16 cell text (%.2fx)\n",
                    grid.Rows() - 1, double(peak) / 1e6, double(text) / 1e6, double(peak) / double(text));
        session.emptyGrid();
        form.history->reset();
        state.ResumeTiming();
    }
    form.transfers->setHeaderMappingChoice({});
    QFile::remove(path);
}

// The process after ten opens of the same list, a sort by name between two
// (so that the history holds a step of the old list when the next open
// replaces it), against the process after the first: what an open leaves
// behind of the list it replaced. Both are measured right after an open.
void reopenedListMemory(State &state, BenchSession &session, int rows)
{
    const QString path = session.filePath(ContactFormat::Csv, rows);
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    constexpr int kOpens = 10;
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyGrid();
        session.settle();
        returnFreedMemory();
        const qint64 residentBefore = residentBytes();
        state.ResumeTiming();
        qint64 afterFirst = 0;
        qint64 afterLast = 0;
        for (int open = 1; open <= kOpens; ++open) {
            // Open's reading of the list, which starts its fresh history.
            try {
                form.ReadCsvRows(path);
            } catch (const ProgramError &) {
                state.SkipWithError("the contact file did not read");
                return;
            }
            session.settle();
            if (open == 1)
                afterFirst = residentBytes() - residentBefore;
            afterLast = residentBytes() - residentBefore;
            if (open == kOpens)
                break;
            Q_EMIT grid.HeaderClick(1);
            session.settle();
        }
        state.PauseTiming();
        state.counters["after_first_open_MB"] = double(afterFirst) / 1e6;
        state.counters["after_ten_opens_MB"] = double(afterLast) / 1e6;
        state.counters["ten_opens_per_one"] = double(afterLast) / double(std::max<qint64>(1, afterFirst));
        std::printf("%d contacts opened %d times, sorted between: %.1f MB resident after the first "
                    "open, %.1f MB after the last (%.2fx)\n",
                    rows, kOpens, double(afterFirst) / 1e6, double(afterLast) / 1e6,
                    double(afterLast) / double(std::max<qint64>(1, afterFirst)));
        session.emptyGrid();
        form.history->reset();
        state.ResumeTiming();
    }
}

} // namespace

void registerMemoryBenchmarks(BenchSession &session, FloorReport &report)
{
    if (session.largest() != BenchSession::kLarge)
        return; // the budget is set for a million contacts
    const int rows = BenchSession::kLarge;
    const std::string name = "Memory/OpenCsv/" + sizeLabel(rows);
    // One run only: a second would find the heap the first one freed.
    addBenchmark(name, [&session, rows](State &state) { openedListMemory(state, session, rows); })
            ->Iterations(1)
            ->Repetitions(1)
            ->ReportAggregatesOnly(false)
            ->Unit(benchmark::kMillisecond);
    report.showCounter("Memory 1M: resident / text (goal 1.2)", name, "bytes_per_text_byte");
    report.showCounter("Memory 1M: heap in use / text", name, "heap_per_text_byte");
    report.showCounter("Memory 1M: peak during open / text (goal 1.3)", name, "peak_per_text_byte");
    report.showCounter("Memory 1M: resident MB", name, "resident_MB");
    report.showCounter("Memory 1M: UTF-16 cell text MB", name, "text_MB");

    const std::string imported = "Memory/ImportHeaderCsv/" + sizeLabel(rows);
    addBenchmark(imported, [&session, rows](State &state) { importedListMemory(state, session, rows); })
            ->Iterations(1)
            ->Repetitions(1)
            ->ReportAggregatesOnly(false)
            ->Unit(benchmark::kMillisecond);
    report.showCounter("Memory 1M: peak during header-row CSV import / text", imported, "peak_per_text_byte");
    report.showCounter("  beside it, peak during open / text", name, "peak_per_text_byte");

    const std::string reopened = "Memory/ReopenCsv10/" + sizeLabel(rows);
    addBenchmark(reopened, [&session, rows](State &state) { reopenedListMemory(state, session, rows); })
            ->Iterations(1)
            ->Repetitions(1)
            ->ReportAggregatesOnly(false)
            ->Unit(benchmark::kMillisecond);
    report.showCounter("Memory 1M: resident after ten reopens / after one", reopened, "ten_opens_per_one");
    report.showCounter("Memory 1M: resident MB after ten reopens", reopened, "after_ten_opens_MB");
}
