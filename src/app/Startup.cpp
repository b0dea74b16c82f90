#include "app/Startup.h"

#include "app/SessionEnd.h"
#include "app/frmMain.h"
#include "platform/controls/ControlAccessible.h"
#include "platform/grid/GridAccessible.h"
#include "platform/runtime/EventGuard.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSessionManager>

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
    // Qt's own dialogs and texts take the default locale's dates and names in
    // Chinese; the program's own numbers and sorting name their locales.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installControlAccessibility();
    installGridAccessibility();
}

std::unique_ptr<frmMain> startMainWindow(Runtime &runtime)
{
    auto form = std::make_unique<frmMain>(runtime);
    // Message boxes and dialogs carry the program's icon too.
    QApplication::setWindowIcon(form->windowIcon());
    guardEvent(runtime, [&] { form->Form_Load(); });
    // Logging out with the window open asks as closing does; a cancel or a
    // save that did not complete keeps the session.
    frmMain *window = form.get();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window, [window, &runtime](QSessionManager &manager) {
        bool mayEnd = false; // an error nothing trapped keeps the session, and the list
        guardEvent(runtime, [&] { mayEnd = window->sessionEnd->querySessionEnd(manager.allowsInteraction()); });
        manager.release();
        if (!mayEnd)
            manager.cancel();
    }, Qt::DirectConnection);
    form->show();
    return form;
}
