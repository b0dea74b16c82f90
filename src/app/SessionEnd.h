#pragma once

#include <QObject>

#include <functional>

// The desktop session ending (logout, shutdown) with the window open: the
// same question as closing, when the session manager lets the program ask.
// Once the question let the session end, the close that follows does not ask
// a second time; but another program may still stop the logout, and the
// first key or mouse press after it (the session went on) makes the next
// close ask again.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    // `mayClose` asks the closing question: true when the window may close.
    SessionEnd(std::function<bool()> mayClose, QObject *parent = nullptr);
    ~SessionEnd() override;

    // True when the session may end, false when the user cancelled or the
    // save did not complete. Without interaction nothing is asked and the
    // session may end.
    bool querySessionEnd(bool allowsInteraction);
    // The session end was answered: close without asking again.
    bool isApproved() const { return m_approved; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setApproved(bool approved);

    std::function<bool()> m_mayClose;
    bool m_approved = false;
};
