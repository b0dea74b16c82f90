#include "app/SessionEnd.h"

#include <QCoreApplication>
#include <QEvent>

SessionEnd::SessionEnd(std::function<bool()> mayClose, QObject *parent)
    : QObject(parent), m_mayClose(std::move(mayClose))
{
}

SessionEnd::~SessionEnd()
{
    setApproved(false);
}

bool SessionEnd::querySessionEnd(bool allowsInteraction)
{
    if (!allowsInteraction)
        return true;
    const bool mayEnd = m_mayClose();
    if (mayEnd)
        setApproved(true);
    return mayEnd;
}

void SessionEnd::setApproved(bool approved)
{
    if (approved == m_approved)
        return;
    m_approved = approved;
    // While approved, every event of the program passes here to learn
    // whether the user works on.
    if (approved)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool SessionEnd::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        setApproved(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
