#include "app/Startup.h"
#include "app/frmMain.h"
#include "files/RecoveryCommands.h"
#include "platform/core/MemoryUse.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    limitAllocatorArenas(); // before any thread starts, so that every one keeps to it
    QApplication app(argc, argv);
    configureApplication(app);
    QtRuntime runtime(QCoreApplication::arguments());
    // A logout without session management or a closed terminal ends the
    // process: its unsaved changes reach the disk first.
    RecoveryCommands::flushOnTermination();
    const std::unique_ptr<frmMain> form = startMainWindow(runtime);
    return app.exec();
}
