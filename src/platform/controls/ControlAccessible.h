#pragma once

#include <QAccessibleWidget>

class QLabel;
class StatusBarControl;

// The status bar as a status bar, named by the text it shows.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(StatusBarControl *bar);
    QString text(QAccessible::Text t) const override;
};

// A form's client area lists only the controls that are not hidden: the cell
// editor, hidden between edits, is then no part of what a reader walks.
class ClientAreaAccessible : public QAccessibleWidget
{
public:
    explicit ClientAreaAccessible(QWidget *client);
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QWidget *> shownChildren() const;
};

// A label that tells of the outcome of something the user did (未找到): a
// notification to readers, which announce it when it appears and when its
// text changes while it shows. setNotificationText shows it with a text and
// hides it, keeping its room in the layout, when the text is empty.
class NotificationLabelAccessible : public QAccessibleWidget
{
public:
    explicit NotificationLabelAccessible(QWidget *label);
    QString text(QAccessible::Text t) const override;
};
void useNotificationAccessibility(QLabel *label);
void setNotificationText(QLabel *label, const QString &text);

// Creates the interfaces above; installed once at start-up
// (installControlAccessibility).
QAccessibleInterface *controlAccessibleFactory(const QString &className, QObject *object);
void installControlAccessibility();
