#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs work(i) for every i in [0, count) on up to one thread per processor,
// the calling thread included. Returns once every call has returned; the
// first exception any call threw is then rethrown (the others are dropped),
// so a failure in one piece fails the whole job and nothing runs on behind it.
template<typename Work>
void forEachInParallel(qsizetype count, Work work)
{
    if (count <= 0)
        return;
    const qsizetype threads = std::min<qsizetype>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (threads == 1) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }

    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto run = [&] {
        for (qsizetype i; !failed.load(std::memory_order_relaxed) && (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(errorLock);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
            }
        }
    };

    std::vector<std::thread> helpers;
    try {
        helpers.reserve(size_t(threads - 1));
        for (qsizetype t = 1; t < threads; ++t)
            helpers.emplace_back(run);
    } catch (...) {
        // Fewer threads than wished for: the ones started and this one do it.
    }
    run();
    for (std::thread &helper : helpers)
        helper.join();
    if (firstError)
        std::rethrow_exception(firstError);
}
