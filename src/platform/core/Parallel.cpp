#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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
        for (std::thread &thread : m_threads)
            thread.join();
    }

    void run(Job &job)
    {
        qsizetype wanted = 0;
        {
            const std::lock_guard held(m_lock);
            wanted = std::min<qsizetype>(job.count - 1, qsizetype(m_threads.size()));
            if (wanted > 0)
                m_jobs.push_back(&job);
        }
        for (qsizetype i = 0; i < wanted; ++i)
            m_wake.notify_one();
        job.work();
        if (wanted == 0)
            return;
        // Every item is taken; wait for those the workers are still on. No
        // worker can enter the job once it is off the queue.
        std::unique_lock held(m_lock);
        unqueue(&job);
        m_left.wait(held, [&job] { return job.workersIn == 0; });
    }

private:
    WorkerPool()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        m_threads.reserve(cores - 1);
        try {
            for (unsigned t = 1; t < cores; ++t)
                m_threads.emplace_back([this] { serve(); });
        } catch (...) {
            // Fewer threads than cores: the calling thread makes up for them.
        }
    }

    void serve()
    {
        std::unique_lock held(m_lock);
        for (;;) {
            m_wake.wait(held, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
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
    std::condition_variable m_left; // callers wait for their job's workers
    std::deque<Job *> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace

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
