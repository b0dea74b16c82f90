#pragma once

#include "platform/controls/ControlAccessible.h"
#include "platform/grid/GridAccessible.h"

#include <QAccessible>
#include <QList>
#include <QString>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// What a screen reader would hear from the window: the program's accessible
// interfaces installed, accessibility switched on as a reader that starts
// listening switches it on (the offscreen platform has none of its own to
// do it), and every accessibility event the program sends recorded in turn.

struct Heard
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    int modelChange = -1; // QAccessibleTableModelChangeEvent's type, for table events
};

// The events heard since the test last cleared them.
inline QList<Heard> heard;

inline void rememberEvent(QAccessibleEvent *event)
{
    Heard h{event->type(), QAccessible::NoRole, {}};
    if (QAccessibleInterface *iface = event->accessibleInterface()) {
        h.role = iface->role();
        h.name = iface->text(QAccessible::Name);
    }
    if (event->type() == QAccessible::TableModelChanged)
        h.modelChange = static_cast<QAccessibleTableModelChangeEvent *>(event)->modelChangeType();
    heard << h;
}

// False when the platform has no accessibility to switch on.
inline bool startListening()
{
    installControlAccessibility();
    installGridAccessibility();
    QAccessible::installUpdateHandler(rememberEvent);
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        return false;
    platform->setActive(true);
    return QAccessible::isActive();
}

inline void stopListening()
{
    QAccessible::installUpdateHandler(nullptr);
}
