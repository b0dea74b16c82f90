#include "platform/controls/PaneCycle.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool canTakeFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// A keyboard focus change, so a button shows its focus frame; a line edit
// keeps its caret and selection as they were.
void giveFocus(QWidget *widget)
{
    widget->setFocus(widget->inherits("QLineEdit") ? Qt::OtherFocusReason : Qt::ShortcutFocusReason);
}

} // namespace

PaneCycle::PaneCycle(QWidget *window) : QObject(window), m_window(window)
{
    m_next = new QAction(QStringLiteral("下一窗格"), window);
    m_next->setObjectName(QStringLiteral("mnNextPane"));
    m_next->setShortcut(QKeySequence(Qt::Key_F6));
    m_next->setShortcutContext(Qt::WindowShortcut);
    connect(m_next, &QAction::triggered, this, &PaneCycle::focusNextPane);
    window->addAction(m_next);

    m_previous = new QAction(QStringLiteral("上一窗格"), window);
    m_previous->setObjectName(QStringLiteral("mnPreviousPane"));
    m_previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    m_previous->setShortcutContext(Qt::WindowShortcut);
    connect(m_previous, &QAction::triggered, this, &PaneCycle::focusPreviousPane);
    window->addAction(m_previous);
}

void PaneCycle::addPane(std::function<QList<QWidget *>()> widgets, Arrows arrows)
{
    m_panes.append(Pane{std::move(widgets), arrows, {}});
}

int PaneCycle::paneOf(const QWidget *widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        for (qsizetype i = 0; i < m_panes.size(); ++i) {
            for (const QWidget *member : m_panes[i].widgets()) {
                if (member == widget)
                    return int(i);
            }
        }
    }
    return -1;
}

QWidget *PaneCycle::entryOf(const Pane &pane) const
{
    const QList<QWidget *> widgets = pane.widgets();
    if (canTakeFocus(pane.last) && widgets.contains(pane.last.data()))
        return pane.last;
    for (QWidget *member : widgets) {
        if (canTakeFocus(member))
            return member;
    }
    return nullptr;
}

void PaneCycle::step(int direction)
{
    if (m_panes.isEmpty())
        return;
    QWidget *focus = QApplication::focusWidget();
    const int from = paneOf(focus);
    if (from >= 0)
        m_panes[from].last = focus;
    const int count = int(m_panes.size());
    int index = from < 0 ? (direction > 0 ? -1 : 0) : from;
    for (int tried = 0; tried < count; ++tried) {
        index = (index + direction + count) % count;
        if (index == from)
            break;
        if (QWidget *entry = entryOf(m_panes[index])) {
            // Left and Right walk a row of several widgets.
            const QList<QWidget *> row = m_panes[index].widgets();
            if (m_panes[index].arrows == Arrows::WalkTheRow) {
                for (QWidget *member : row)
                    member->installEventFilter(this);
            }
            giveFocus(entry);
            return;
        }
    }
}

bool PaneCycle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
        return QObject::eventFilter(watched, event);
    const int pane = paneOf(qobject_cast<QWidget *>(watched));
    if (pane < 0 || m_panes[pane].arrows != Arrows::WalkTheRow)
        return QObject::eventFilter(watched, event);
    const QList<QWidget *> row = m_panes[pane].widgets();
    const int step = key->key() == Qt::Key_Right ? 1 : -1;
    int at = int(row.indexOf(qobject_cast<QWidget *>(watched)));
    for (qsizetype tried = 1; tried < row.size(); ++tried) {
        at = (at + step + int(row.size())) % int(row.size());
        if (canTakeFocus(row[at])) {
            giveFocus(row[at]);
            return true;
        }
    }
    return true;
}
