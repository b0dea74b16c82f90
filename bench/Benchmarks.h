#pragma once

#include <benchmark/benchmark.h>

#include "platform/core/MemoryUse.h"

#include <string>
#include <utility>

class BenchSession;
class FloorReport;

// Each registers its benchmarks in the order they are to run and tells the
// report which baselines each figure is set against.
void registerMemoryBenchmarks(BenchSession &session, FloorReport &report);
void registerFileBenchmarks(BenchSession &session, FloorReport &report);
void registerGridBenchmarks(BenchSession &session, FloorReport &report);
void registerPaintBenchmarks(BenchSession &session, FloorReport &report);
void registerEditBenchmarks(BenchSession &session, FloorReport &report);
void registerTransferBenchmarks(BenchSession &session, FloorReport &report);
void registerContactBenchmarks(BenchSession &session, FloorReport &report);
void registerRecoveryBenchmarks(BenchSession &session, FloorReport &report);

// A benchmark timed on the wall clock: files, fsync, painting and the worker
// threads are not all CPU time of this thread. Three repetitions, of which
// the median is the figure: one slow run (another process, a page fault
// storm) does not decide it.
template<typename Fn>
benchmark::internal::Benchmark *addBenchmark(const std::string &name, Fn &&fn)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn))
            ->UseRealTime()
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
}

// Operations on a whole list: a million contacts take a second or more per
// run, so two runs of those; the smaller lists repeat for half a second.
inline benchmark::internal::Benchmark *wholeList(benchmark::internal::Benchmark *b, int rows)
{
    b->Unit(benchmark::kMillisecond);
    if (rows >= 1'000'000)
        return b->Iterations(2);
    return b->MinTime(0.5);
}

// returnFreedMemory() (the program's own) before each run of a whole-list
// benchmark, so that every run finds fresh pages as the first open of a
// session does, whatever ran before it: the megabytes a previous benchmark
// freed would otherwise make the next one faster or not depending on order.

inline void startCold(benchmark::State &state)
{
    state.PauseTiming();
    returnFreedMemory();
    state.ResumeTiming();
}
