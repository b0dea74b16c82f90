#pragma once

#include <QString>

class BenchSession;
class FloorReport;

// A user's first open + sort + save in a process just started: the worker
// threads not yet running, the collator not yet opened, every page of the
// heap fresh. The benchmark starts bench_fonaro again as a child with
// `--first-round FILE SAVED`; the child makes the window, times that one
// round itself and prints its milliseconds, so that starting the process and
// making the window do not count against it. The figure is set beside the
// warm round of the same list in this process.

// The child's side: the round on `file`, sorted by name, saved to `saved`.
// Returns the process's exit code.
int runFirstRound(const QString &file, const QString &saved);

void registerFirstRoundBenchmark(BenchSession &session, FloorReport &report);
