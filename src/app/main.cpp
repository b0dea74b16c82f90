#include "app/CommandLineConverter.h"
#include "app/Startup.h"
#include "app/frmMain.h"
#include "files/RecoveryCommands.h"
#include "platform/core/MemoryUse.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

bool asksForConversion(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return CommandLineConverter::requested(arguments);
}

// Conversion from the command line: no window, so no display is needed.
int convertFiles(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CommandLineConverter(QCoreApplication::arguments()).run(out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    limitAllocatorArenas(); // before any thread starts, so that every one keeps to it
    if (asksForConversion(argc, argv))
        return convertFiles(argc, argv);
    QApplication app(argc, argv);
    configureApplication(app);
    QtRuntime runtime(QCoreApplication::arguments());
    // A logout without session management or a closed terminal ends the
    // process: its unsaved changes reach the disk first.
    RecoveryCommands::flushOnTermination();
    const std::unique_ptr<frmMain> form = startMainWindow(runtime);
    return app.exec();
}
