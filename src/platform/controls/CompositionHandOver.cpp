#include "platform/controls/CompositionHandOver.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QWidget>

CompositionHandOver::CompositionHandOver(QWidget *source)
    : QObject(source), m_source(source)
{
}

void CompositionHandOver::begin(QWidget *target)
{
    end();
    if (!target)
        return;
    m_target = target;
    ++m_session;
    m_leaving = false;
    target->installEventFilter(this);
}

void CompositionHandOver::end()
{
    m_quiet.stop();
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    m_composing = false;
    m_leaving = false;
}

void CompositionHandOver::restartQuietTimer()
{
    if (!m_composing)
        m_quiet.start(m_quietMs, this);
}

bool CompositionHandOver::forward(QEvent *event)
{
    if (!m_target)
        return false;
    if (!m_target->isVisible()) {
        end();
        return false;
    }
    switch (event->type()) {
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        m_composing = !im->preeditString().isEmpty();
        if (m_composing)
            m_quiet.stop();
        QPointer<QWidget> target = m_target;
        QCoreApplication::sendEvent(target, im);
        if (!target || !target->isVisible())
            end();
        else
            restartQuietTimer();
        return true;
    }
    case QEvent::InputMethodQuery:
        if (m_leaving)
            return false;
        restartQuietTimer();
        return forwardQuery(event);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (m_leaving)
            return false;
        QPointer<QWidget> target = m_target;
        QCoreApplication::sendEvent(target, event);
        if (!target || !target->isVisible())
            end();
        else
            restartQuietTimer();
        return true;
    }
    case QEvent::FocusOut: {
        // A menu opening takes the focus only for a while.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
            m_target->setFocus(Qt::ActiveWindowFocusReason); // where typing goes on when the window is back
        // The focus change itself may commit what was being composed to the
        // source, right after this event: that still goes to the target.
        m_leaving = true;
        m_quiet.stop();
        const int session = m_session;
        QMetaObject::invokeMethod(
            this, [this, session] {
                if (m_session == session && m_leaving)
                    end();
            },
            Qt::QueuedConnection);
        return false;
    }
    default:
        return false;
    }
}

bool CompositionHandOver::forwardQuery(QEvent *event)
{
    auto *query = static_cast<QInputMethodQueryEvent *>(event);
    const Qt::InputMethodQueries queries = query->queries();
    for (quint32 bit = 1; bit != 0; bit <<= 1) {
        if (!(queries & bit))
            continue;
        const auto which = Qt::InputMethodQuery(bit);
        QVariant value = which == Qt::ImEnabled ? QVariant(true) : m_target->inputMethodQuery(which);
        // Rectangles are asked for in the source's coordinates.
        if (value.typeId() == QMetaType::QRect) {
            const QRect r = value.toRect();
            value = QRect(m_source->mapFromGlobal(m_target->mapToGlobal(r.topLeft())), r.size());
        } else if (value.typeId() == QMetaType::QRectF) {
            const QRectF r = value.toRectF();
            value = QRectF(m_source->mapFromGlobal(m_target->mapToGlobal(r.topLeft())), r.size());
        }
        query->setValue(which, value);
    }
    query->accept();
    return true;
}

bool CompositionHandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Hide)
        end();
    return QObject::eventFilter(watched, event);
}

void CompositionHandOver::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_quiet.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_quiet.stop();
    QPointer<QWidget> target = m_target;
    const bool handOver = target && target->isVisible() && !m_composing && m_source->hasFocus();
    end();
    // Nothing is being composed: no input method has anything to commit to
    // the source, and a popup's reason keeps Qt from resetting one.
    if (handOver)
        target->setFocus(Qt::PopupFocusReason);
}
