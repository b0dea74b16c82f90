#pragma once

#include "platform/controls/WaitCursor.h"
#include "platform/core/Progress.h"

#include <QElapsedTimer>

class Runtime;
class StatusBarControl;

// A long command on the whole list (Open, Save, Sort), as the user sees it:
// the wait cursor for as long as the scope lives, and, once the work has run
// for `showAfterMs` (so that by about 300 ms something moves), the progress
// the work reports as a bar in the status bar. The scope installs itself as
// the progress sink and puts back the previous one, cursor and bar when it
// ends, however the command ends.
class ProgressScope : public ProgressSink
{
public:
    static constexpr int kShowAfterMs = 150;

    // Waits the delay set for every command (kShowAfterMs unless changed).
    ProgressScope(StatusBarControl &statusBar, Runtime &runtime);
    ProgressScope(StatusBarControl &statusBar, Runtime &runtime, int showAfterMs);

    // The delay of the scopes made without one of their own. A test sets 0,
    // so that a command over a small list shows every report it makes, with
    // no waiting and no timing.
    static int defaultShowAfterMs();
    static void setDefaultShowAfterMs(int ms);
    ~ProgressScope() override;
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    void setProgress(qint64 done, qint64 total) override;

private:
    StatusBarControl &m_statusBar;
    const WaitCursor m_waitCursor;
    const int m_showAfterMs;
    ProgressSink *const m_previousSink;
    QElapsedTimer m_timer;
};
