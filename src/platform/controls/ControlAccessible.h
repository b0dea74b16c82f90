#pragma once

#include <QAccessibleWidget>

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

// Creates the interfaces above; installed once at start-up
// (installControlAccessibility).
QAccessibleInterface *controlAccessibleFactory(const QString &className, QObject *object);
void installControlAccessibility();
