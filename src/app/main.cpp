#include "app/frmMain.h"

#include "platform/EventGuard.h"
#include "platform/QtRuntime.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fonaro"));
    QApplication::setOrganizationName(QStringLiteral("Kontavo"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(FONARO_VERSION_MAJOR)
                                            .arg(FONARO_VERSION_MINOR)
                                            .arg(FONARO_VERSION_PATCH));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/fonaro-16.png"));
    icon.addFile(QStringLiteral(":/icons/fonaro-32.png"));
    QApplication::setWindowIcon(icon);
    QtRuntime::installTranslations(app);

    QtRuntime runtime(QCoreApplication::arguments());
    frmMain form(runtime);
    guardEvent(runtime, [&] { form.Form_Load(); });
    form.show();
    return app.exec();
}
