#include "platform/controls/ControlAccessible.h"

#include "platform/controls/Form.h"
#include "platform/controls/LineEditAccessible.h"
#include "platform/controls/StatusBarControl.h"

#include <QLabel>
#include <QLineEdit>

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

namespace {

constexpr char kNotification[] = "fonaroNotification";

} // namespace

NotificationLabelAccessible::NotificationLabelAccessible(QWidget *label)
    : QAccessibleWidget(label, QAccessible::Notification)
{
}

QString NotificationLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<QLabel *>(widget())->text();
    return QAccessibleWidget::text(t);
}

void useNotificationAccessibility(QLabel *label)
{
    label->setProperty(kNotification, true);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
}

void setNotificationText(QLabel *label, const QString &text)
{
    const bool wasShown = !label->isHidden();
    const bool changed = label->text() != text;
    label->setText(text);
    label->setVisible(!text.isEmpty()); // showing it is what readers announce
    if (wasShown && changed && !text.isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface *controlAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // The marked line edits, whatever their class: asked first by the most
    // derived class name, the factory answers for the object.
    if (usesClampedTextAccessibility(object) && className == QLatin1String(object->metaObject()->className()))
        return new LineEditAccessible(static_cast<QLineEdit *>(widget));
    if (object->property(kNotification).toBool() && className == QLatin1String("QLabel"))
        return new NotificationLabelAccessible(widget);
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
