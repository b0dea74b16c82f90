#include "platform/core/Progress.h"

namespace {

// Each thread has its own: the window installs one on the thread that runs
// its commands, and a report from a worker thread goes nowhere instead of
// touching widgets from the wrong thread.
thread_local ProgressSink *t_sink = nullptr;

} // namespace

ProgressSink *setProgressSink(ProgressSink *sink)
{
    ProgressSink *old = t_sink;
    t_sink = sink;
    return old;
}

void reportProgress(qint64 done, qint64 total)
{
    if (t_sink)
        t_sink->setProgress(done, total);
}

ProgressPart::ProgressPart(int firstPercent, int lastPercent)
    : m_first(firstPercent), m_last(lastPercent), m_outer(setProgressSink(this))
{}

ProgressPart::~ProgressPart()
{
    setProgressSink(m_outer);
}

void ProgressPart::setProgress(qint64 done, qint64 total)
{
    if (!m_outer || total <= 0)
        return;
    // In ten-thousandths of the whole, whatever units the step counts in.
    const qint64 step = qint64(double(qBound<qint64>(0, done, total)) / double(total) * 10'000);
    m_outer->setProgress(m_first * 100 + (m_last - m_first) * step / 100, 10'000);
}
