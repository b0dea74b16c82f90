#include "FirstRound.h"

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

int runFirstRound(const QString &file, const QString &saved)
{
    BenchSession session(true);
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    QElapsedTimer timer;
    timer.start();
    try {
        form.ReadCsvRows(file);
        grid.setRow(1);
        grid.setCol(1);
        grid.setSort(1);
        form.WriteCsvRows(saved);
    } catch (const ProgramError &error) {
        std::fprintf(stderr, "bench_fonaro: the first round failed: %s\n", qPrintable(error.message()));
        return 1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f\n", ms);
    return 0;
}

namespace {

void firstRound(benchmark::State &state, BenchSession &session, int rows)
{
    const QStringList arguments = {QStringLiteral("--first-round"), session.filePath(ContactFormat::Csv, rows),
                                   session.scratchPath(QStringLiteral("first-sorted.csv"))};
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        bool ok = false;
        double ms = 0;
        if (child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the fresh process did not open, sort and save the list");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

void registerFirstRoundBenchmark(BenchSession &session, FloorReport &report)
{
    const int rows = BenchSession::kSmall;
    const std::string size = sizeLabel(rows);
    benchmark::RegisterBenchmark(("Workflow/FirstOpenSortSave/csv/" + size).c_str(),
                                 [&session, rows](benchmark::State &state) { firstRound(state, session, rows); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    report.compare("First open+sort+save, fresh process csv " + size, "Workflow/FirstOpenSortSave/csv/" + size,
                   {"Workflow/OpenSortSave/csv/" + size}, "the same round, warm, in this process (goal: within 1.5x)");
}
