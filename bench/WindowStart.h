#pragma once

#include <QString>

class BenchSession;
class FloorReport;

// The program started with a list of a million contacts on its command line,
// as `fonaro FILE` starts: how long until its window is usable (the list in
// the grid, the window shown and its first paint done). The benchmark starts
// bench_fonaro again as a child with `--window-start FILE STARTED_NS`, where
// STARTED_NS is the monotonic clock just before the child was started; the
// child makes the window as the program's main does, on a runtime whose
// command line names FILE, and prints the milliseconds from STARTED_NS to the
// end of the first paint. Starting the process counts: the user waits for it.
// The child's recovery store and settings go to a folder of their own.

// The child's side. Returns the process's exit code.
int runWindowStart(const QString &file, qint64 startedNs);

void registerWindowStartBenchmark(BenchSession &session, FloorReport &report);
