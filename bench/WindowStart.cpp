#include "WindowStart.h"

#include "BenchRuntime.h"
#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The benchmark's runtime with a command line, as `fonaro FILE` has.
class CommandLineRuntime : public BenchRuntime
{
public:
    explicit CommandLineRuntime(QString command) : m_command(std::move(command)) {}
    QString Command() const override { return m_command; }

private:
    QString m_command;
};

void windowStart(benchmark::State &state, BenchSession &session, int rows)
{
    const QString file = session.filePath(ContactFormat::Csv, rows);
    const QString home = session.scratchPath(QStringLiteral("window-start-home"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        environment.insert(QLatin1String(name), folder);
    }
    for (auto _ : state) {
        returnFreedMemory();
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 started = monotonicNs();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--window-start"), file, QString::number(started)});
        bool ok = false;
        double ms = 0;
        if (child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the started window did not show the list");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    QDir(home).removeRecursively();
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int runWindowStart(const QString &file, qint64 startedNs)
{
    configureApplication(*qApp);
    CommandLineRuntime runtime(QLatin1Char('"') + file + QLatin1Char('"'));
    const std::unique_ptr<frmMain> form = startMainWindow(runtime);
    // Usable: the first paint of the shown window is done and the events it
    // queued ran.
    QApplication::processEvents();
    form->repaint();
    QApplication::processEvents();
    const double ms = double(monotonicNs() - startedNs) / 1e6;
    if (form->MSFlexGrid1->Rows() < 2) {
        std::fprintf(stderr, "bench_fonaro: the window started without the list\n");
        return 1;
    }
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    return 0;
}

void registerWindowStartBenchmark(BenchSession &session, FloorReport &report)
{
    const int rows = session.largest();
    const std::string size = sizeLabel(rows);
    const std::string name = "Workflow/WindowWithList/csv/" + size;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&session, rows](benchmark::State &state) { windowStart(state, session, rows); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    report.compare("Window usable, list on the command line csv " + size, name, {"Open/csv/" + size},
                   "opening the same file in a running window (goal: usable within 200 ms)");
}
