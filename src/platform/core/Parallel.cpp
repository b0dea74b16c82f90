#include "platform/core/Parallel.h"

#include "platform/core/Processors.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Job
{
    qsizetype count = 0;
    ParallelDetail::ItemCall call = nullptr;
    void *context = nullptr;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr firstError;
    int workersIn = 0; // pool threads inside the job; guarded by the pool's lock

    bool itemsLeft() const { return !failed.load(std::memory_order_relaxed) && next.load() < count; }

    // Takes items until none is left; the first failure stops the taking.
    void work()
    {
        for (qsizetype i; !failed.load(std::memory_order_relaxed) && (i = next++) < count;) {
            try {
                call(context, i);
            } catch (...) {
                const std::lock_guard held(errorLock);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
            }
        }
    }
};

class WorkerPool
{
public:
    static WorkerPool &shared()
    {
        static WorkerPool pool;
        return pool;
    }

    ~WorkerPool()
    {
        {
            const std::lock_guard held(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_spareWake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
        if (m_spare.joinable())
            m_spare.join();
        // Clean-up that no worker got to is done here.
        for (std::function<void()> &job : m_detached)
            runQuietly(job);
    }

    // The workers that may take work now; under the lock.
    qsizetype workers() const { return qsizetype(m_threads.size()) + (spareServes() ? 1 : 0); }

    // A thread that waits for work it handed over lends its place: the
    // spare worker, started on the first loan and kept, serves while any
    // loan lasts.
    void lend()
    {
        bool startSpare = false;
        {
            const std::lock_guard held(m_lock);
            ++m_lent;
            startSpare = !m_spareStarted && !m_stopping;
            m_spareStarted = m_spareStarted || startSpare;
        }
        if (startSpare) {
            try {
                m_spare = std::thread([this] { serve(true); });
            } catch (...) {
                // No spare: the loan lends nothing.
                const std::lock_guard held(m_lock);
                m_spareStarted = false;
            }
        }
        m_spareWake.notify_one();
    }

    void giveBack()
    {
        const std::lock_guard held(m_lock);
        --m_lent;
    }

    // Queues the job for up to job.count workers without working on it;
    // false when there is no worker to queue it for.
    bool start(Job &job, qsizetype wanted)
    {
        bool spare = false;
        {
            const std::lock_guard held(m_lock);
            wanted = std::min(wanted, workers());
            if (wanted <= 0)
                return false;
            m_jobs.push_back(&job);
            spare = spareServes();
        }
        for (qsizetype i = 0; i < wanted; ++i)
            m_wake.notify_one();
        if (spare)
            m_spareWake.notify_one();
        return true;
    }

    // Works on the job here until every item is taken, then waits for those
    // the workers are still on. No worker can enter the job once it is off
    // the queue.
    void finish(Job &job, bool queued)
    {
        job.work();
        if (!queued)
            return;
        std::unique_lock held(m_lock);
        unqueue(&job);
        m_left.wait(held, [&job] { return job.workersIn == 0; });
    }

    void run(Job &job) { finish(job, start(job, job.count - 1)); }

    void detach(std::function<void()> &job)
    {
        bool spare = false;
        {
            const std::lock_guard held(m_lock);
            spare = spareServes();
            if (workers() > 0 && !m_stopping) {
                try {
                    m_detached.push_back(std::move(job));
                    job = nullptr;
                } catch (const std::bad_alloc &) {
                    // The queue could not grow: the job, left as it was, runs here.
                }
            }
        }
        if (job) {
            runQuietly(job);
            return;
        }
        m_wake.notify_one();
        if (spare)
            m_spareWake.notify_one();
    }

private:
    WorkerPool()
    {
        const int threads = usableProcessors();
        try {
            m_threads.reserve(size_t(threads - 1));
            for (int t = 1; t < threads; ++t)
                m_threads.emplace_back([this] { serve(); });
        } catch (...) {
            // Fewer threads than processors: the calling thread makes up for them.
        }
    }

    static void runQuietly(std::function<void()> &job) noexcept
    {
        try {
            job();
        } catch (...) {
            // clean-up nobody waits for has nobody to tell
        }
    }

    bool spareServes() const { return m_lent > 0 && m_spareStarted; }

    // The spare waits on a wake-up of its own: a notification meant for a
    // worker must not go to the spare while no loan lets it take work.
    void serve(bool spare = false)
    {
        std::unique_lock held(m_lock);
        for (;;) {
            const auto workWaits = [this, spare] {
                return m_stopping || ((!spare || m_lent > 0) && (!m_jobs.empty() || !m_detached.empty()));
            };
            (spare ? m_spareWake : m_wake).wait(held, workWaits);
            if (m_stopping)
                return;
            if (m_jobs.empty()) {
                std::function<void()> job = std::move(m_detached.front());
                m_detached.pop_front();
                held.unlock();
                runQuietly(job);
                job = nullptr; // what it held goes before the lock is taken again
                held.lock();
                continue;
            }
            Job *job = m_jobs.front();
            if (!job->itemsLeft()) {
                m_jobs.pop_front(); // its caller finishes it
                continue;
            }
            ++job->workersIn;
            held.unlock();
            job->work();
            held.lock();
            unqueue(job);
            if (--job->workersIn == 0)
                m_left.notify_all();
        }
    }

    // Takes the job off the queue, if it is still there; under the lock.
    void unqueue(Job *job)
    {
        const auto queued = std::find(m_jobs.begin(), m_jobs.end(), job);
        if (queued != m_jobs.end())
            m_jobs.erase(queued);
    }

    std::mutex m_lock;
    std::condition_variable m_wake; // workers wait for jobs
    std::condition_variable m_spareWake; // the spare waits for jobs and a loan
    std::condition_variable m_left; // callers wait for their job's workers
    std::deque<Job *> m_jobs;
    std::deque<std::function<void()>> m_detached;
    std::vector<std::thread> m_threads;
    std::thread m_spare;
    bool m_spareStarted = false; // under the lock
    int m_lent = 0;              // loans lasting now; under the lock
    bool m_stopping = false;
};

} // namespace

int parallelThreads()
{
    return usableProcessors();
}

void ParallelDetail::runOnWorkers(qsizetype count, ItemCall call, void *context)
{
    Job job;
    job.count = count;
    job.call = call;
    job.context = context;
    WorkerPool::shared().run(job);
    if (job.firstError)
        std::rethrow_exception(job.firstError);
}

struct BackgroundWork::State
{
    std::function<void(qsizetype)> work;
    Job job;
    bool queued = false;
    bool finished = false;
};

BackgroundWork::BackgroundWork(qsizetype count, std::function<void(qsizetype)> work)
    : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    state.work = std::move(work);
    state.job.count = std::max<qsizetype>(count, 0);
    state.job.context = &state.work;
    state.job.call = [](void *context, qsizetype i) {
        (*static_cast<std::function<void(qsizetype)> *>(context))(i);
    };
    if (state.job.count > 0 && parallelThreads() > 1)
        state.queued = WorkerPool::shared().start(state.job, state.job.count);
}

BackgroundWork::~BackgroundWork()
{
    try {
        finish();
    } catch (...) {
        // the owner has failed already, or did not ask
    }
}

void BackgroundWork::finish()
{
    State &state = *m_state;
    if (state.finished)
        return;
    state.finished = true;
    WorkerPool::shared().finish(state.job, state.queued);
    if (state.job.firstError)
        std::rethrow_exception(state.job.firstError);
}

void runDetached(std::function<void()> job) noexcept
{
    if (!job)
        return;
    // With no worker (one processor and no loan) the pool runs it here.
    WorkerPool::shared().detach(job);
}

ThreadLoan::ThreadLoan()
{
    WorkerPool::shared().lend();
}

ThreadLoan::~ThreadLoan()
{
    WorkerPool::shared().giveBack();
}
