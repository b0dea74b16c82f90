// The contact grid's model at 100,000 and 1,000,000 contacts: growth, cell
// access, AddItem, Clip, row deletion, sorting and memory. Each figure that
// has an obvious naive counterpart is printed next to it ("Baseline_...").

#include "ContactGenerator.h"
#include "ProcessMemory.h"

#include "platform/grid/model/GridModel.h"

#include <QCollator>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

namespace {

constexpr int kCols = 22;

// Generated once per size and shared: a grid built from them copies handles.
const std::vector<PackedRow> &contacts(int rows)
{
    static std::map<int, std::vector<PackedRow>> cache;
    auto it = cache.find(rows);
    if (it == cache.end())
        it = cache.emplace(rows, ContactGenerator().bodies(rows)).first;
    return it->second;
}

void loadGrid(GridModel &grid, int rows)
{
    grid.setCols(kCols);
    grid.setRows(1);
    std::vector<PackedRow> bodies = contacts(rows);
    grid.appendPackedRows(std::move(bodies), 1);
}

GridModel &sharedGrid(int rows)
{
    static std::map<int, std::unique_ptr<GridModel>> grids;
    std::unique_ptr<GridModel> &grid = grids[rows];
    if (!grid) {
        grid = std::make_unique<GridModel>();
        loadGrid(*grid, rows);
    }
    return *grid;
}

// Jumps around the contact rows so that reads do not stream from the cache.
int nextRow(int row, int rows)
{
    return int(qint64(row) * 7919 % (rows - 1)) + 1;
}

void rowArgs(benchmark::internal::Benchmark *b)
{
    b->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

void rowArgsMicro(benchmark::internal::Benchmark *b)
{
    b->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

} // namespace

// Runs first, before other benchmarks leave freed memory to be reused.
static void BM_ResidentMemory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const qint64 before = residentBytes();
        GridModel grid;
        grid.setCols(kCols);
        grid.setRows(1);
        ContactGenerator generator(7);
        std::vector<PackedRow> bodies;
        bodies.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            bodies.push_back(generator.nextBody());
        grid.appendPackedRows(std::move(bodies), 1);
        std::vector<PackedRow>().swap(bodies);
        const qint64 used = residentBytes() - before;

        qint64 textBytes = 0;
        for (int r = 1; r < grid.Rows(); ++r)
            textBytes += 2 * (grid.cellView(r, 0).size() + grid.bodyRow(r).textSize());
        state.counters["resident_MB"] = double(used) / 1e6;
        state.counters["text_MB"] = double(textBytes) / 1e6;
        state.counters["ratio"] = double(used) / double(textBytes);
        std::printf("%d contacts: %.1f MB resident for %.1f MB of UTF-16 text (%.2fx)\n", rows,
                    double(used) / 1e6, double(textBytes) / 1e6, double(used) / double(textBytes));
    }
}
BENCHMARK(BM_ResidentMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The naive layout: one QString per cell.
static void BM_Baseline_ResidentMemoryQStringPerCell(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const qint64 before = residentBytes();
        ContactGenerator generator(7);
        std::vector<std::vector<QString>> cells(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            const QStringList fields = generator.nextFields();
            std::vector<QString> &row = cells[size_t(i)];
            row.reserve(kCols);
            row.push_back(QString::number(i + 1));
            for (const QString &field : fields)
                row.push_back(QString(field.constData(), field.size())); // own block each
        }
        state.counters["resident_MB"] = double(residentBytes() - before) / 1e6;
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_Baseline_ResidentMemoryQStringPerCell)
        ->Arg(1'000'000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

static void BM_SetRowsGrowth(benchmark::State &state)
{
    for (auto _ : state) {
        GridModel grid;
        grid.setCols(kCols);
        grid.setRows(int(state.range(0)) + 1);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
BENCHMARK(BM_SetRowsGrowth)->Apply(rowArgs);

static void BM_TextMatrixGet(benchmark::State &state)
{
    GridModel &grid = sharedGrid(int(state.range(0)));
    const int rows = grid.Rows();
    int row = 1;
    int col = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.TextMatrix(row, col));
        row = nextRow(row, rows);
        col = col % (kCols - 1) + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextMatrixGet)->Arg(100'000)->Arg(1'000'000);

static void BM_TextMatrixSet(benchmark::State &state)
{
    GridModel &grid = sharedGrid(int(state.range(0)));
    const int rows = grid.Rows();
    // 997 distinct texts, so that a write never finds its own text in place.
    ContactGenerator generator(3);
    QStringList texts;
    for (int i = 0; i < 997; ++i)
        texts << generator.nextFields().at(i % ContactGenerator::kFields);
    int row = 1;
    int col = 1;
    qsizetype i = 0;
    for (auto _ : state) {
        grid.setTextMatrix(row, col, texts[i]);
        row = nextRow(row, rows);
        col = col % (kCols - 1) + 1;
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextMatrixSet)->Arg(100'000)->Arg(1'000'000);

// Appending every contact one AddItem at a time, as the TAB reader does.
static void BM_AddItem(benchmark::State &state)
{
    const int rows = int(state.range(0));
    ContactGenerator generator(11);
    QStringList lines;
    for (int i = 0; i < 10'000; ++i)
        lines << QString::number(i + 1) + u'\t' + generator.nextFields().join(u'\t');
    for (auto _ : state) {
        GridModel grid;
        grid.setCols(kCols);
        grid.setRows(1);
        for (int i = 0; i < rows; ++i)
            grid.AddItem(lines[i % lines.size()]);
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AddItem)->Apply(rowArgs);

static void BM_ClipOneRow(benchmark::State &state)
{
    GridModel &grid = sharedGrid(int(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        grid.setRow(row);
        grid.setCol(1);
        grid.setColSel(kCols - 1);
        benchmark::DoNotOptimize(grid.Clip());
        row = nextRow(row, grid.Rows());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClipOneRow)->Arg(100'000)->Arg(1'000'000);

// Every contact cell as one text, as Save takes it.
static void BM_ClipAllContacts(benchmark::State &state)
{
    GridModel &grid = sharedGrid(int(state.range(0)));
    for (auto _ : state) {
        grid.setRow(1);
        grid.setCol(1);
        grid.setRowSel(grid.Rows() - 1);
        grid.setColSel(kCols - 1);
        benchmark::DoNotOptimize(grid.Clip());
    }
    state.SetItemsProcessed(state.iterations() * (grid.Rows() - 1));
}
BENCHMARK(BM_ClipAllContacts)->Apply(rowArgs);

// One row's worth of Clip moved one row up: the step of a text-by-text delete.
static void BM_SetClipOneRow(benchmark::State &state)
{
    GridModel &grid = sharedGrid(int(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        grid.setRow(row + 1);
        grid.setCol(1);
        grid.setColSel(kCols - 1);
        const QString clip = grid.Clip();
        grid.setRow(row);
        grid.setColSel(kCols - 1);
        grid.setClip(clip);
        row = row % (grid.Rows() - 2) + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetClipOneRow)->Arg(100'000)->Arg(1'000'000);

// Deleting the first contact: every later contact moves up.
static void BM_RemoveRowKeepingFixedCols(benchmark::State &state)
{
    const int rows = int(state.range(0));
    GridModel grid;
    loadGrid(grid, rows);
    for (auto _ : state) {
        grid.removeRowKeepingFixedCols(1);
        state.PauseTiming();
        grid.appendCopyOfRow(1, {QString::number(grid.Rows())});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveRowKeepingFixedCols)->Apply(rowArgsMicro);

static void sortBy(benchmark::State &state, int col)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<GridModel>();
        loadGrid(*grid, rows);
        grid->setRow(1);
        grid->setCol(col);
        state.ResumeTiming();
        grid->setSort(1);
        state.PauseTiming();
        benchmark::DoNotOptimize(grid->TextMatrix(1, col));
        grid.reset(); // destroying a million rows is not part of the sort
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

static void BM_SortByName(benchmark::State &state)
{
    sortBy(state, 1);
}
BENCHMARK(BM_SortByName)->Apply(rowArgs);

// Addresses: nearly every text differs, the worst case for ranking texts.
static void BM_SortByAddress(benchmark::State &state)
{
    sortBy(state, 10);
}
BENCHMARK(BM_SortByAddress)->Apply(rowArgs);

// Mobile numbers: every key reads as a number.
static void BM_SortByMobile(benchmark::State &state)
{
    sortBy(state, 7);
}
BENCHMARK(BM_SortByMobile)->Apply(rowArgs);

// The naive sort: the collator asked on every comparison.
static void BM_Baseline_SortByNameCollatorCompare(benchmark::State &state)
{
    const std::vector<PackedRow> &rows = contacts(int(state.range(0)));
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return collator.compare(rows[size_t(a)].cell(0), rows[size_t(b)].cell(0)) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}
BENCHMARK(BM_Baseline_SortByNameCollatorCompare)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
