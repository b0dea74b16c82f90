#include "ContactGenerator.h"

#include "platform/grid/model/GridModel.h"

#include <benchmark/benchmark.h>

static void BM_setRowsGrowth(benchmark::State &state)
{
    for (auto _ : state) {
        GridModel grid;
        grid.setCols(22);
        grid.setRows(int(state.range(0)) + 1);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
BENCHMARK(BM_setRowsGrowth)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
