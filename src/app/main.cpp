#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/core/MemoryUse.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    limitAllocatorArenas(); // before any thread starts, so that every one keeps to it
    QApplication app(argc, argv);
    configureApplication(app);
    QtRuntime runtime(QCoreApplication::arguments());
    const std::unique_ptr<frmMain> form = startMainWindow(runtime);
    return app.exec();
}
