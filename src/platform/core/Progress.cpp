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
