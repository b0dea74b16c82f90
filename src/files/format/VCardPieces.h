#pragma once

#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

// The pieces of a vCard read or write on the program's engine: work(k) for
// every piece k in [0, count) on at most `threads` threads (0: every thread
// the engine has), the calling one included, each thread taking the next
// piece not yet taken, so that threads finish together however the pieces'
// costs differ. The calling thread calls donePieces(n) after each piece of
// its own, n being how many pieces from the first are done, and once with
// `count` at the end: for the progress. The first exception thrown stops the
// pieces not yet begun and is rethrown (forEachInParallel's rules).
template<typename Work, typename Done>
void forEachPieceInOrder(std::size_t count, int threads, Work &&work, Done &&donePieces)
{
    const int loops = int(std::min<std::size_t>(count, std::size_t(threads > 0 ? threads : parallelThreads())));
    if (loops <= 1) {
        for (std::size_t k = 0; k < count; ++k) {
            work(k);
            donePieces(k + 1);
        }
        return;
    }
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t k = 0; k < count; ++k)
        done[k].store(false, std::memory_order_relaxed);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::size_t reported = 0;
    const std::thread::id caller = std::this_thread::get_id();
    forEachInParallel(qsizetype(loops), [&](qsizetype) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                return;
            try {
                work(k);
            } catch (...) {
                stop = true;
                throw;
            }
            done[k].store(true, std::memory_order_release);
            if (std::this_thread::get_id() == caller) {
                while (reported < count && done[reported].load(std::memory_order_acquire))
                    ++reported;
                donePieces(reported);
            }
        }
    });
    donePieces(count);
}
