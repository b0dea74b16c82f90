#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A desktop's own system-information program, the About box's tool when the
// registry names none.
struct SystemInfoTool
{
    QString program;         // a bare name, looked up on the PATH
    QStringList arguments;   // passed as they are, through no shell
    QStringList desktops;    // XDG_CURRENT_DESKTOP names it belongs to
    bool onlyOwnDesktop = false; // of no use outside those desktops
};

// The tools to try, best first, for a session whose XDG_CURRENT_DESKTOP is
// `currentDesktop` (a colon-separated list, compared without case): the
// tools of that desktop first, then hardinfo, which belongs to none, then
// the other desktops' tools that also run elsewhere — kinfocenter,
// gnome-system-monitor, mate-system-monitor, xfce4-about.
QList<SystemInfoTool> systemInfoTools(const QString &currentDesktop);
