#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

// One keystroke of a SendKeys text: the Qt key, its modifiers and the text it
// types (empty for keys that type nothing: arrows, Tab, Enter, Esc, paging).
struct QueuedKey
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;

    friend bool operator==(const QueuedKey &, const QueuedKey &) = default;
};

// Reads a SendKeys text: named keys in braces, case-insensitive, with an
// optional repeat count ("{up}", "{Right 3}", "{tab}", "{enter}", "{esc}",
// "{home}", "{end}", "{pgup}", "{pgdn}", "{bs}", "{del}", "{ins}", "{f1}"..),
// braced literals ("{+}", "{{}"), "~" for Enter, "+", "^", "%" for Shift,
// Ctrl and Alt on the next key or the next "( )" group, and plain characters.
// Throws ProgramError for an unknown name or an unclosed brace.
QList<QueuedKey> parseKeys(const QString &keys);

// Delivers queued keystrokes one event-loop turn at a time. Each keystroke is
// one posted event, so the keys run after the handler that queued them has
// returned (or at the next processEvents), in the order queued. Each goes,
// as a key press and release, to whichever widget has the focus when its turn
// comes, so a key that moves the focus sends the following ones elsewhere.
// A keystroke that finds no focus widget is dropped. The user's next input
// (a key, a click, a shortcut) first sends every keystroke still queued, so
// queued keys never fall behind input typed after them.
class KeyQueue : public QObject
{
    Q_OBJECT

public:
    explicit KeyQueue(QObject *parent = nullptr);

    void post(const QList<QueuedKey> &keys);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliverNext();
    static void deliver(const QueuedKey &key);

    QList<QueuedKey> m_pending;
    int m_delivering = 0; // keys being delivered, nested ones counted
    QPointer<QObject> m_flushedBefore; // got the key whose override or press sent the queue
    QPointer<QWidget> m_rerouted; // got a user's key press instead of its first receiver
};
