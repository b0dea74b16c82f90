#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The program's one thread engine. Every parallel step runs on its worker
// threads: one fewer than the processors the process may use
// (usableProcessors()), started on first use and kept, the calling thread
// making up the last. With one processor no worker is ever started and all
// work runs on the calling thread, one item after another.

// The threads a job can run on at once, the calling thread included.
int parallelThreads();

// Runs work(i) for every i in [0, count) on the engine's threads, the calling
// thread included. Returns once every call has returned; the first exception
// any call threw is then rethrown (the others are dropped), so a failure in
// one piece fails the whole job and nothing runs on behind it.
//
// A sort or a save runs a dozen such jobs one after another: starting and
// ending a thread per processor for each cost more than the work of a
// 100,000-row job. The calling thread works on its own job until every item
// has been taken, so a job run from inside another job (or while every
// worker is busy) still finishes.
template<typename Work>
void forEachInParallel(qsizetype count, Work work);

// Work handed to the engine's workers while the calling thread does
// something else: work(i) for i in [0, count), each item on a worker that is
// free for it. finish() (and the destructor) runs the items no worker has
// begun on the calling thread, waits for the others and then rethrows the
// first exception, as forEachInParallel does; the destructor drops it. Items
// must therefore also finish when run late, after the caller's own part is
// done (a helper loop that finds itself told to stop returns at once).
class BackgroundWork
{
public:
    BackgroundWork(qsizetype count, std::function<void(qsizetype)> work);
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;
    ~BackgroundWork();

    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Lets `job` run on a worker and returns at once; with no worker (or no
// memory to queue it) it runs here. For clean-up nobody waits for (letting
// go of a file), and for work whose caller waits in its own way (an import,
// the event loop turning meanwhile); a failure of it is dropped, so such
// work keeps its own.
void runDetached(std::function<void()> job) noexcept;

// While one lives, the calling thread waits for work it handed to the
// engine (runDetached) instead of doing its part: an event loop turns while
// an import is read. One more worker may then work in its place, so the
// engine keeps as many threads busy as the process has processors, one
// processor included. That worker is started on the first loan and kept.
class ThreadLoan
{
public:
    ThreadLoan();
    ~ThreadLoan();
    ThreadLoan(const ThreadLoan &) = delete;
    ThreadLoan &operator=(const ThreadLoan &) = delete;
};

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
    if (count == 1 || parallelThreads() <= 1) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    ParallelDetail::runOnWorkers(
            count, [](void *context, qsizetype i) { (*static_cast<Work *>(context))(i); }, &work);
}
