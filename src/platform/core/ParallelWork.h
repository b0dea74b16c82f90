#pragma once

#include "platform/core/Parallel.h"

#include <QThread>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// Work on whole lists spread over the cores, for the sort: a list of a
// million contacts is split into one slice per thread.

// Threads for work on `items` items: one below `minimumPerThread` items
// each, never more than the cores.
inline int threadsFor(std::size_t items, std::size_t minimumPerThread = 16'384)
{
    const std::size_t cores = std::size_t(std::max(1, QThread::idealThreadCount()));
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

// Sorts `items` by `less` on `threads` threads: each slice sorted on its own,
// then the slices merged pairwise, the merges of a round side by side. Not
// stable; `less` must be a strict weak order.
template<typename T, typename Less>
void parallelSort(std::vector<T> &items, Less less, int threads)
{
    const std::size_t n = items.size();
    if (threads <= 1 || n < 2) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<std::size_t> bounds;
    for (int s = 0; s <= threads; ++s)
        bounds.push_back(n * std::size_t(s) / std::size_t(threads));
    forEachSlice(std::size_t(threads), threads, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s)
            std::sort(items.begin() + std::ptrdiff_t(bounds[s]), items.begin() + std::ptrdiff_t(bounds[s + 1]), less);
    });
    std::vector<T> buffer(n);
    std::vector<T> *from = &items;
    std::vector<T> *to = &buffer;
    while (bounds.size() > 2) {
        const std::size_t merges = (bounds.size() - 1) / 2;
        const bool odd = (bounds.size() - 1) % 2 == 1;
        std::vector<std::size_t> merged;
        for (std::size_t m = 0; m < merges; ++m)
            merged.push_back(bounds[2 * m]);
        if (odd)
            merged.push_back(bounds[bounds.size() - 2]);
        merged.push_back(n);
        const std::size_t jobs = merges + (odd ? 1 : 0);
        forEachSlice(jobs, int(jobs), [&](int, std::size_t begin, std::size_t end) {
            for (std::size_t m = begin; m < end; ++m) {
                auto first = from->begin();
                auto out = to->begin();
                if (m < merges) {
                    std::merge(std::make_move_iterator(first + std::ptrdiff_t(bounds[2 * m])),
                               std::make_move_iterator(first + std::ptrdiff_t(bounds[2 * m + 1])),
                               std::make_move_iterator(first + std::ptrdiff_t(bounds[2 * m + 1])),
                               std::make_move_iterator(first + std::ptrdiff_t(bounds[2 * m + 2])),
                               out + std::ptrdiff_t(bounds[2 * m]), less);
                } else {
                    std::move(first + std::ptrdiff_t(bounds[bounds.size() - 2]), from->end(),
                              out + std::ptrdiff_t(bounds[bounds.size() - 2]));
                }
            }
        });
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}
