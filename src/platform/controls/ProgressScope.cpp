#include "platform/controls/ProgressScope.h"

#include "platform/controls/StatusBarControl.h"

#include <algorithm>

namespace {

int s_defaultShowAfterMs = ProgressScope::kShowAfterMs;

} // namespace

int ProgressScope::defaultShowAfterMs()
{
    return s_defaultShowAfterMs;
}

void ProgressScope::setDefaultShowAfterMs(int ms)
{
    s_defaultShowAfterMs = ms;
}

ProgressScope::ProgressScope(StatusBarControl &statusBar, Runtime &runtime)
    : ProgressScope(statusBar, runtime, s_defaultShowAfterMs)
{
}

ProgressScope::ProgressScope(StatusBarControl &statusBar, Runtime &runtime, int showAfterMs)
    : m_statusBar(statusBar),
      m_waitCursor(runtime),
      m_showAfterMs(showAfterMs),
      m_previousSink(setProgressSink(this))
{
    m_timer.start();
}

ProgressScope::~ProgressScope()
{
    setProgressSink(m_previousSink);
    m_statusBar.hideProgress();
}

void ProgressScope::setProgress(qint64 done, qint64 total)
{
    if (total <= 0 || (!m_statusBar.isProgressShown() && m_timer.elapsed() < m_showAfterMs))
        return;
    m_statusBar.showProgress(int(100 * std::min(done, total) / total));
}
