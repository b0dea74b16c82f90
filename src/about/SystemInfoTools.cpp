#include "about/SystemInfoTools.h"

namespace {

QList<SystemInfoTool> knownTools()
{
    return {
        {QStringLiteral("kinfocenter"), {}, {QStringLiteral("KDE")}, false},
        {QStringLiteral("gnome-system-monitor"), {},
         {QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"), QStringLiteral("Pantheon")}, false},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("info")}, {QStringLiteral("X-Cinnamon")}, true},
        {QStringLiteral("mate-system-monitor"), {}, {QStringLiteral("MATE")}, false},
        {QStringLiteral("xfce4-about"), {}, {QStringLiteral("XFCE")}, false},
        {QStringLiteral("hardinfo"), {}, {}, false},
    };
}

bool belongsTo(const SystemInfoTool &tool, const QStringList &desktops)
{
    for (const QString &desktop : desktops) {
        if (tool.desktops.contains(desktop, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QList<SystemInfoTool> systemInfoTools(const QString &currentDesktop)
{
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QList<SystemInfoTool> tools = knownTools();
    QList<SystemInfoTool> ordered;
    for (const SystemInfoTool &tool : tools) {
        if (belongsTo(tool, desktops))
            ordered << tool;
    }
    for (const SystemInfoTool &tool : tools) {
        if (tool.desktops.isEmpty())
            ordered << tool;
    }
    for (const SystemInfoTool &tool : tools) {
        if (!tool.desktops.isEmpty() && !tool.onlyOwnDesktop && !belongsTo(tool, desktops))
            ordered << tool;
    }
    return ordered;
}
