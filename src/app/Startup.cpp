#include "app/Startup.h"

#include "app/frmMain.h"
#include "platform/controls/ControlAccessible.h"
#include "platform/grid/GridAccessible.h"
#include "platform/runtime/EventGuard.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>
#include <QIcon>

void configureApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Fonaro"));
    QApplication::setOrganizationName(QStringLiteral("Kontavo"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(FONARO_VERSION_MAJOR)
                                            .arg(FONARO_VERSION_MINOR)
                                            .arg(FONARO_VERSION_PATCH));
    // The desktop pairs the windows with fonaro.desktop, and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("fonaro"));
    QtRuntime::installTranslations(app);
    installControlAccessibility();
    installGridAccessibility();
}

std::unique_ptr<frmMain> startMainWindow(Runtime &runtime)
{
    auto form = std::make_unique<frmMain>(runtime);
    // Message boxes and dialogs carry the program's icon too.
    QApplication::setWindowIcon(form->windowIcon());
    guardEvent(runtime, [&] { form->Form_Load(); });
    form->show();
    return form;
}
