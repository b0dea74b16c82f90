// What a million contacts cost in memory once opened: resident set size
// after the main window read the CSV file, against the UTF-16 size of the
// cell texts it holds. Runs first, before other benchmarks leave freed heap
// behind that the list could reuse unseen.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <malloc.h> // mallinfo2
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using benchmark::State;

qint64 residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// The most resident memory since resetPeakResident(), from VmHWM.
qint64 peakResidentBytes()
{
    qint64 kilobytes = 0;
    if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kilobytes = std::atoll(line + 6);
                break;
            }
        }
        std::fclose(f);
    }
    return kilobytes * 1024;
}

void resetPeakResident()
{
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Heap blocks in use, mapped ones included: what the rows really hold,
// whatever the allocator keeps around them.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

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

} // namespace

void registerMemoryBenchmarks(BenchSession &session, FloorReport &report)
{
    const int rows = BenchSession::kLarge;
    const std::string name = "Memory/OpenCsv/" + sizeLabel(rows);
    addBenchmark(name, [&session, rows](State &state) { openedListMemory(state, session, rows); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    report.showCounter("Memory 1M: resident / text", name, "bytes_per_text_byte");
    report.showCounter("Memory 1M: heap in use / text", name, "heap_per_text_byte");
    report.showCounter("Memory 1M: peak during open / text", name, "peak_per_text_byte");
    report.showCounter("Memory 1M: resident MB", name, "resident_MB");
    report.showCounter("Memory 1M: UTF-16 cell text MB", name, "text_MB");
}
