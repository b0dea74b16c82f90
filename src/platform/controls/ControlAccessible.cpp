#include "platform/controls/ControlAccessible.h"

#include "platform/controls/Form.h"
#include "platform/controls/StatusBarControl.h"

StatusBarAccessible::StatusBarAccessible(StatusBarControl *bar) : QAccessibleWidget(bar, QAccessible::StatusBar)
{
}

QString StatusBarAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<StatusBarControl *>(widget())->SimpleText();
    return QAccessibleWidget::text(t);
}

ClientAreaAccessible::ClientAreaAccessible(QWidget *client) : QAccessibleWidget(client, QAccessible::Client)
{
}

QList<QWidget *> ClientAreaAccessible::shownChildren() const
{
    QList<QWidget *> shown;
    const QObjectList children = widget()->children();
    for (QObject *child : children) {
        if (!child->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(child);
        if (!w->isWindow() && !w->isHidden())
            shown << w;
    }
    return shown;
}

int ClientAreaAccessible::childCount() const
{
    return int(shownChildren().size());
}

QAccessibleInterface *ClientAreaAccessible::child(int index) const
{
    const QList<QWidget *> shown = shownChildren();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int ClientAreaAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
}

QAccessibleInterface *controlAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String(StatusBarControl::staticMetaObject.className()))
        return new StatusBarAccessible(static_cast<StatusBarControl *>(widget));
    if (className == QLatin1String("QWidget")) {
        auto *form = qobject_cast<Form *>(widget->parentWidget());
        if (form && form->clientArea() == widget)
            return new ClientAreaAccessible(widget);
    }
    return nullptr;
}

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
