#include "platform/runtime/KeyQueue.h"

#include "platform/core/ProgramError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

const QEvent::Type kKeystrokeEvent = QEvent::Type(QEvent::registerEventType());


int namedKey(const QString &name)
{
    static const struct {
        const char *name;
        int key;
    } kNames[] = {
        {"up", Qt::Key_Up},         {"down", Qt::Key_Down},       {"left", Qt::Key_Left},
        {"right", Qt::Key_Right},   {"tab", Qt::Key_Tab},         {"enter", Qt::Key_Return},
        {"esc", Qt::Key_Escape},    {"escape", Qt::Key_Escape},   {"home", Qt::Key_Home},
        {"end", Qt::Key_End},       {"pgup", Qt::Key_PageUp},     {"pgdn", Qt::Key_PageDown},
        {"bs", Qt::Key_Backspace},  {"bksp", Qt::Key_Backspace},  {"backspace", Qt::Key_Backspace},
        {"del", Qt::Key_Delete},    {"delete", Qt::Key_Delete},   {"ins", Qt::Key_Insert},
        {"insert", Qt::Key_Insert},
    };
    const QString lower = name.toLower();
    for (const auto &entry : kNames) {
        if (lower == QLatin1String(entry.name))
            return entry.key;
    }
    if (lower.size() >= 2 && lower.startsWith(QLatin1Char('f'))) {
        bool ok = false;
        const int n = lower.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16)
            return Qt::Key_F1 + n - 1;
    }
    return 0;
}

// A typed character as the keyboard would produce it: letters by their
// upper-case key (with Shift when upper case), Latin-1 by its code, anything
// else with no key of its own.
QueuedKey characterKey(QChar c, Qt::KeyboardModifiers modifiers)
{
    QueuedKey stroke;
    stroke.modifiers = modifiers;
    const QChar upper = c.toUpper();
    if (c.unicode() < 0x80 && c.isLetter()) {
        stroke.key = upper.unicode();
        if (c.isUpper())
            stroke.modifiers |= Qt::ShiftModifier;
    } else if (c.unicode() >= 0x20 && c.unicode() < 0x100) {
        stroke.key = upper.unicode();
    } else {
        stroke.key = Qt::Key_unknown;
    }
    if (modifiers & Qt::AltModifier)
        return stroke;
    if ((modifiers & Qt::ControlModifier) && c.unicode() < 0x80 && c.isLetter())
        stroke.text = QChar(upper.unicode() - 'A' + 1);
    else
        stroke.text = c;
    return stroke;
}

// Shift+Tab is its own key in Qt, as the keyboard delivers it.
QueuedKey plainKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
        key = Qt::Key_Backtab;
    return QueuedKey{key, modifiers, {}};
}

} // namespace

QList<QueuedKey> parseKeys(const QString &keys)
{
    QList<QueuedKey> strokes;
    Qt::KeyboardModifiers pending;
    Qt::KeyboardModifiers group;
    bool inGroup = false;

    auto add = [&](const QueuedKey &stroke) {
        strokes << stroke;
        pending = {};
    };
    auto current = [&] { return pending | group; };

    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == QLatin1Char('+')) {
            pending |= Qt::ShiftModifier;
        } else if (c == QLatin1Char('^')) {
            pending |= Qt::ControlModifier;
        } else if (c == QLatin1Char('%')) {
            pending |= Qt::AltModifier;
        } else if (c == QLatin1Char('~')) {
            add(plainKey(Qt::Key_Return, current()));
        } else if (c == QLatin1Char('(') && !inGroup) {
            inGroup = true;
            group = pending;
            pending = {};
        } else if (c == QLatin1Char(')') && inGroup) {
            inGroup = false;
            group = {};
        } else if (c == QLatin1Char('{')) {
            // "{}}" names the closing brace itself.
            const bool closingBrace = keys.mid(i + 1, 2) == QLatin1String("}}");
            const qsizetype end = closingBrace ? i + 2 : keys.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                throw ProgramError(ProgramError::General, QStringLiteral("SendKeys: 未闭合的 {"));
            const QString inside = keys.mid(i + 1, end - i - 1);
            const qsizetype space = inside.lastIndexOf(QLatin1Char(' '));
            QString name = inside;
            int count = 1;
            if (space > 0) {
                bool ok = false;
                count = inside.mid(space + 1).toInt(&ok);
                if (ok)
                    name = inside.left(space);
                else
                    count = 1;
            }
            QueuedKey stroke;
            if (name.size() == 1)
                stroke = characterKey(name[0], current());
            else if (const int key = namedKey(name))
                stroke = plainKey(key, current());
            else
                throw ProgramError(ProgramError::General, QStringLiteral("SendKeys: 未知的键 {%1}").arg(inside));
            for (int n = 0; n < count; ++n)
                strokes << stroke;
            pending = {};
            i = end;
        } else {
            add(characterKey(c, current()));
        }
    }
    return strokes;
}

// The control that has the focus: the application's focus widget, or, while
// no window of the program is active (a window manager that has not yet
// passed the focus on, or none at all), the focus control of the one visible
// window that has one.
static QWidget *focusControl()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    QWidget *found = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->focusWidget())
            continue;
        if (found)
            return nullptr; // more than one candidate: none is the focus
        found = window->focusWidget();
    }
    return found;
}

KeyQueue::KeyQueue(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void KeyQueue::post(const QList<QueuedKey> &keys)
{
    for (const QueuedKey &key : keys) {
        m_pending.append(key);
        QCoreApplication::postEvent(this, new QEvent(kKeystrokeEvent));
    }
}

bool KeyQueue::event(QEvent *event)
{
    if (event->type() != kKeystrokeEvent)
        return QObject::event(event);
    // Each posted event stands for the oldest key still waiting; the keys a
    // flush already delivered leave their events nothing to do.
    if (!m_pending.isEmpty())
        deliverNext();
    return true;
}

void KeyQueue::deliverNext()
{
    const QueuedKey key = m_pending.takeFirst();
    ++m_delivering;
    deliver(key);
    --m_delivering;
}

// Keys queued by the program come before whatever the user does next, as
// they would had the user waited: the window system hands the program all
// the input that arrived together before any posted event runs, so input
// typed fast would otherwise overtake the keys the handler of an earlier key
// queued (a Tab's arrows, say), and land in another cell. So the user's next
// key, click or shortcut first sends every key still waiting, and a key then
// goes, press and release, to the control that has the focus after them.
bool KeyQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (m_delivering > 0)
        return false;
    const QEvent::Type type = event->type();
    bool userInput = false;
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        userInput = event->spontaneous();
        break;
    case QEvent::ShortcutOverride: // comes before the key press it stands for
        userInput = true;
        break;
    default:
        return false;
    }

    if (userInput && !m_pending.isEmpty()) {
        // A loop of handlers that queue keys for ever ends here too.
        for (int sent = 0; !m_pending.isEmpty() && sent < 10000; ++sent)
            deliverNext();
        m_pending.clear();
        if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
            m_flushedBefore = watched;
    }

    // The key press was addressed before the queued keys ran: it goes to the
    // control that has the focus now.
    if (type == QEvent::KeyPress && m_flushedBefore && watched == m_flushedBefore) {
        m_flushedBefore = nullptr;
        QWidget *focus = focusControl();
        if (focus && focus != watched && watched->isWidgetType()) {
            m_rerouted = focus;
            std::unique_ptr<QEvent> rerouted(event->clone());
            QCoreApplication::sendEvent(focus, rerouted.get());
            return true;
        }
    } else if (type == QEvent::KeyRelease && m_rerouted && watched != m_rerouted && event->spontaneous()) {
        // Its release follows it.
        QPointer<QWidget> target = m_rerouted;
        m_rerouted = nullptr;
        std::unique_ptr<QEvent> rerouted(event->clone());
        QCoreApplication::sendEvent(target, rerouted.get());
        return true;
    } else if (type == QEvent::KeyRelease) {
        m_rerouted = nullptr;
    }
    return false;
}

void KeyQueue::deliver(const QueuedKey &key)
{
    QPointer<QWidget> target = focusControl();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(target, &release);
}
