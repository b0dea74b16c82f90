// The program's benchmark: open, save, sort, row operations, repaint and
// memory at 100,000 and 1,000,000 contacts, each printed against floors
// measured in the same run (reading and writing the same bytes, decoding and
// encoding them alone, copying the text, moving the row handles, drawing the
// same cells with QPainter). See README.md beside this file.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // The window is shown and painted but never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QElapsedTimer timer;
    timer.start();
    BenchSession session;
    FloorReport report(isatty(fileno(stdout)) ? FloorReport::OO_Color : FloorReport::OO_None);
    registerMemoryBenchmarks(session, report);
    registerFileBenchmarks(session, report);
    registerGridBenchmarks(session, report);
    registerPaintBenchmarks(session, report);
    registerEditBenchmarks(session, report);
    registerTransferBenchmarks(session, report);

    benchmark::RunSpecifiedBenchmarks(&report);
    report.printSummary(stdout);
    std::printf("\nwhole run: %.0f s\n", double(timer.elapsed()) / 1000.0);
    benchmark::Shutdown();
    return 0;
}
