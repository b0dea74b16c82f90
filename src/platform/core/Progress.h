#pragma once

#include <QtGlobal>

// How far a long piece of work on a whole list (reading a file, sorting,
// saving) has got, reported from the thread that started it to whoever
// shows it. The work calls reportProgress now and then; the window installs a
// ProgressSink for the time of the command. Without one, reports go nowhere,
// so the core stays free of any window. A sink belongs to the thread that
// installed it: reports from other threads (the workers) never reach it.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    // `done` of `total` units (bytes, rows, passes) are finished.
    virtual void setProgress(qint64 done, qint64 total) = 0;
};

// Installs `sink` (nullptr: none) for the calling thread and returns the one
// it replaces.
ProgressSink *setProgressSink(ProgressSink *sink);
void reportProgress(qint64 done, qint64 total);

// For its lifetime, the calling thread's reports count as the stretch from
// `firstPercent` to `lastPercent` of the work the installed sink shows: for a
// command made of steps that each report from nothing to all, such as an
// export that makes the file's text and then writes it.
class ProgressPart : public ProgressSink
{
public:
    ProgressPart(int firstPercent, int lastPercent);
    ~ProgressPart() override;
    ProgressPart(const ProgressPart &) = delete;
    ProgressPart &operator=(const ProgressPart &) = delete;

    void setProgress(qint64 done, qint64 total) override;

private:
    const int m_first;
    const int m_last;
    ProgressSink *const m_outer;
};
