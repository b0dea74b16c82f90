#pragma once

#include <QtGlobal>

#include <thread>

// Runs work(i) for every i in [0, count) on up to one thread per processor,
// the calling thread included. Returns once every call has returned; the
// first exception any call threw is then rethrown (the others are dropped),
// so a failure in one piece fails the whole job and nothing runs on behind it.
//
// The other threads are the program's worker threads, started on first use
// and kept: a sort or a save runs a dozen such jobs one after another, and
// starting and ending a thread per processor for each cost more than the
// work of a 100,000-row job. The calling thread works on its own job until
// every item has been taken, so a job run from inside another job (or while
// every worker is busy) still finishes.
template<typename Work>
void forEachInParallel(qsizetype count, Work work);

namespace ParallelDetail {
// The type-erased job: call(context, i) runs item i.
using ItemCall = void (*)(void *context, qsizetype index);
void runOnWorkers(qsizetype count, ItemCall call, void *context);
} // namespace ParallelDetail

template<typename Work>
void forEachInParallel(qsizetype count, Work work)
{
    if (count <= 0)
        return;
    if (count == 1 || std::thread::hardware_concurrency() <= 1) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    ParallelDetail::runOnWorkers(
            count, [](void *context, qsizetype i) { (*static_cast<Work *>(context))(i); }, &work);
}
