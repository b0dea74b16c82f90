#include "platform/controls/ProgressScope.h"

#include "platform/controls/StatusBarControl.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>

ProgressScope::ProgressScope(StatusBarControl &statusBar, Runtime &runtime, int showAfterMs)
    : m_statusBar(statusBar),
      m_runtime(runtime),
      m_showAfterMs(showAfterMs),
      m_previousPointer(runtime.MousePointer()),
      m_previousSink(setProgressSink(this))
{
    // A scope inside work that already shows the wait cursor leaves it be.
    if (m_previousPointer != MousePointerShape::Hourglass)
        m_runtime.setMousePointer(MousePointerShape::Hourglass);
    m_timer.start();
}

ProgressScope::~ProgressScope()
{
    setProgressSink(m_previousSink);
    m_statusBar.hideProgress();
    if (m_previousPointer != MousePointerShape::Hourglass)
        m_runtime.setMousePointer(m_previousPointer);
}

void ProgressScope::setProgress(qint64 done, qint64 total)
{
    if (total <= 0 || (!m_statusBar.isProgressShown() && m_timer.elapsed() < m_showAfterMs))
        return;
    m_statusBar.showProgress(int(100 * std::min(done, total) / total));
}
