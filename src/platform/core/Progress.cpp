#include "platform/core/Progress.h"

namespace {

// Only the thread that runs commands reports, so a plain pointer will do.
ProgressSink *g_sink = nullptr;

} // namespace

ProgressSink *setProgressSink(ProgressSink *sink)
{
    ProgressSink *old = g_sink;
    g_sink = sink;
    return old;
}

void reportProgress(qint64 done, qint64 total)
{
    if (g_sink)
        g_sink->setProgress(done, total);
}
