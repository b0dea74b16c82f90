// The program's benchmark: open, save, sort, row operations, repaint and
// memory at 100,000 and 1,000,000 contacts, each printed against floors
// measured in the same run (reading and writing the same bytes, decoding and
// encoding them alone, copying the text, moving the row handles, drawing the
// same cells with QPainter). See README.md beside this file.

#include "BenchSession.h"
#include "FirstRound.h"
#include "WindowStart.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "platform/core/MemoryUse.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    // The window is shown and painted but never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    limitAllocatorArenas(); // as the program does
    QApplication app(argc, argv);

    // Our own options, taken out before Google Benchmark reads the rest:
    // --quick measures only the 100k list, --json FILE writes the summary;
    // --first-round FILE SAVED is the child the first-round benchmark starts,
    // --window-start FILE STARTED_NS the one the window-start benchmark starts.
    bool quick = false;
    std::string jsonPath;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick")
            quick = true;
        else if (arg == "--json" && i + 1 < argc)
            jsonPath = argv[++i];
        else if (arg == "--first-round" && i + 2 < argc)
            return runFirstRound(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        else if (arg == "--window-start" && i + 2 < argc)
            return runWindowStart(QString::fromLocal8Bit(argv[i + 1]), QByteArray(argv[i + 2]).toLongLong());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QElapsedTimer timer;
    timer.start();
    BenchSession session(quick);
    FloorReport report(isatty(fileno(stdout)) ? FloorReport::OO_Color : FloorReport::OO_None);
    registerMemoryBenchmarks(session, report);
    registerFileBenchmarks(session, report);
    registerFirstRoundBenchmark(session, report);
    registerWindowStartBenchmark(session, report);
    registerGridBenchmarks(session, report);
    registerPaintBenchmarks(session, report);
    registerEditBenchmarks(session, report);
    registerTransferBenchmarks(session, report);
    registerContactBenchmarks(session, report);
    registerRecoveryBenchmarks(session, report);

    benchmark::RunSpecifiedBenchmarks(&report);
    report.printSummary(stdout);
    if (!jsonPath.empty() && !report.writeJson(jsonPath)) {
        std::fprintf(stderr, "bench_fonaro: cannot write %s\n", jsonPath.c_str());
        return 1;
    }
    std::printf("\nwhole run: %.0f s\n", double(timer.elapsed()) / 1000.0);
    benchmark::Shutdown();
    return 0;
}
