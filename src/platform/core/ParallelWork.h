#pragma once

#include "platform/core/Parallel.h"
#include "platform/core/Progress.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// Work on whole lists spread over the cores, for the sort: a list of a
// million contacts is split into one slice per thread.

// Threads for work on `items` items: one below `minimumPerThread` items
// each, never more than the cores.
inline int threadsFor(std::size_t items, std::size_t minimumPerThread = 4096)
{
    const std::size_t cores = std::size_t(parallelThreads());
    return int(std::clamp<std::size_t>(items / minimumPerThread, 1, cores));
}

// Calls fn(slice, begin, end) for `slices` consecutive slices of [0, count),
// spread over the cores by forEachInParallel (whose failure rules apply), and
// returns when all are done.
template<typename Fn>
void forEachSlice(std::size_t count, int slices, Fn &&fn)
{
    slices = std::max(1, slices);
    auto bound = [count, slices](qsizetype slice) {
        return count * std::size_t(slice) / std::size_t(slices);
    };
    forEachInParallel(qsizetype(slices), [&fn, &bound](qsizetype s) { fn(int(s), bound(s), bound(s + 1)); });
}

// Sorts `items` by `less` on `threads` threads, as a sample sort: splitters
// drawn from the items cut them into one bucket per thread (each item found
// by a binary search among the splitters, slice by slice in parallel), and
// each bucket is then sorted on its own thread. No step runs over all items
// on one thread. Not stable; `less` must be a strict weak order. Many equal
// items land in one bucket, which then takes longer.
template<typename T, typename Less>
void parallelSort(std::vector<T> &items, Less less, int threads)
{
    const std::size_t n = items.size();
    constexpr std::size_t kSamplesPerBucket = 32;
    if (threads <= 1 || n < std::size_t(threads) * kSamplesPerBucket * 4) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const std::size_t buckets = std::size_t(threads);
    std::vector<T> samples;
    const std::size_t sampleCount = buckets * kSamplesPerBucket;
    samples.reserve(sampleCount);
    for (std::size_t i = 0; i < sampleCount; ++i)
        samples.push_back(items[i * n / sampleCount]);
    std::sort(samples.begin(), samples.end(), less);
    std::vector<T> splitters;
    for (std::size_t b = 1; b < buckets; ++b)
        splitters.push_back(samples[b * kSamplesPerBucket]);

    const std::size_t slices = buckets;
    std::vector<quint16> bucketOf(n);
    std::vector<std::size_t> counts(slices * buckets); // [slice][bucket]
    forEachSlice(n, int(slices), [&](int slice, std::size_t begin, std::size_t end) {
        std::size_t *count = counts.data() + std::size_t(slice) * buckets;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t b = std::size_t(
                    std::upper_bound(splitters.begin(), splitters.end(), items[i], less) - splitters.begin());
            bucketOf[i] = quint16(b);
            ++count[b];
        }
    });
    // Where each slice's items of each bucket go: buckets in order, within
    // a bucket the slices in order.
    std::vector<std::size_t> at(slices * buckets);
    std::vector<std::size_t> bucketStart(buckets + 1);
    std::size_t position = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        bucketStart[b] = position;
        for (std::size_t slice = 0; slice < slices; ++slice) {
            at[slice * buckets + b] = position;
            position += counts[slice * buckets + b];
        }
    }
    bucketStart[buckets] = n;
    std::vector<T> sorted(n);
    forEachSlice(n, int(slices), [&](int slice, std::size_t begin, std::size_t end) {
        std::size_t *next = at.data() + std::size_t(slice) * buckets;
        for (std::size_t i = begin; i < end; ++i)
            sorted[next[bucketOf[i]]++] = std::move(items[i]);
    });
    forEachSlice(buckets, int(buckets), [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b)
            std::sort(sorted.begin() + std::ptrdiff_t(bucketStart[b]),
                      sorted.begin() + std::ptrdiff_t(bucketStart[b + 1]), less);
    });
    items = std::move(sorted);
}

// Runs fn(i) for every i in [0, count) on every core, `perWave` at a time,
// and calls afterWave(done) on the calling thread after each wave, `done`
// being the items finished so far: for work long enough to show its
// progress. The failure rules of forEachInParallel apply to each wave; a
// failure ends the work before the next.
template<typename Fn, typename AfterWave>
void forEachInWaves(qsizetype count, qsizetype perWave, Fn &&fn, AfterWave &&afterWave)
{
    perWave = std::max<qsizetype>(1, perWave);
    for (qsizetype first = 0; first < count; first += perWave) {
        const qsizetype wave = std::min(perWave, count - first);
        forEachInParallel(wave, [&fn, first](qsizetype i) { fn(first + i); });
        afterWave(first + wave);
    }
}

// Splits [0, count) into chunks of about `chunkItems` items and calls
// fn(chunk, begin, end) for each on every core, a wave of one chunk per core
// at a time, reporting the items done after each wave (reportProgress, on
// the calling thread). Returns the number of chunks: fn's chunk indexes run
// from 0 to that, in the order of the items.
template<typename Fn>
qsizetype forEachChunk(std::size_t count, std::size_t chunkItems, Fn &&fn)
{
    const qsizetype chunks = qsizetype((count + chunkItems - 1) / std::max<std::size_t>(1, chunkItems));
    auto begin = [count, chunks](qsizetype c) { return count * std::size_t(c) / std::size_t(chunks); };
    forEachInWaves(
            chunks, threadsFor(count, 1), [&](qsizetype c) { fn(c, begin(c), begin(c + 1)); },
            [&](qsizetype done) { reportProgress(qint64(begin(done)), qint64(count)); });
    return chunks;
}
