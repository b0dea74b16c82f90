#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// Carries an input method's composition that began on one widget (the grid)
// into another (the editor opened for it) without moving the keyboard focus
// while anything is being composed. Some input methods commit what is being
// composed to the widget that loses the focus, and drop their own state, the
// moment the focus changes; so the source keeps the focus and passes every
// input-method event and query, and every key the input method lets through,
// on to the target. The focus goes over once the composition has ended
// (committed or dropped) and the input method has been quiet for a moment,
// so no key still on its way to the input method is composed in one widget
// and committed in the other.
class CompositionHandOver : public QObject
{
public:
    explicit CompositionHandOver(QWidget *source);

    // Forwards to `target` from now on, until it is hidden, the source loses
    // the focus to another widget, or the focus goes over.
    void begin(QWidget *target);
    bool isForwarding() const { return !m_target.isNull(); }
    // The widget forwarded to; null when not forwarding.
    QWidget *target() const { return m_target; }
    // Called by the source for each of its events: true when the event was
    // passed on to the target and the source must not act on it.
    bool forward(QEvent *event);
    // How long the input method must be quiet after a composition before the
    // focus goes over. Tests shorten it.
    void setQuietMilliseconds(int milliseconds) { m_quietMs = milliseconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void end();
    void restartQuietTimer();
    bool forwardQuery(QEvent *event);

    QWidget *m_source;
    QPointer<QWidget> m_target;
    QBasicTimer m_quiet;
    bool m_composing = false;
    bool m_leaving = false; // the source lost the focus: only a last commit still comes
    int m_session = 0;      // tells a stale end of forwarding from the present one
    int m_quietMs = 250;
};
