#pragma once

#include <QtGlobal>

#include <atomic>

// The allocations of row storage and of the readers' buffers pass through
// allocationPoint() just before they are made. It does nothing unless a test
// counts them: then it counts each one, and the one the test chose fails as
// memory running out there would, with std::bad_alloc. So every such
// allocation along a read, an import or a paste can be made to fail in turn,
// without filling the memory.
namespace AllocationPointsDetail {
extern std::atomic<bool> counting;
void count(); // throws std::bad_alloc at the chosen allocation
} // namespace AllocationPointsDetail

inline void allocationPoint()
{
    if (AllocationPointsDetail::counting.load(std::memory_order_relaxed))
        AllocationPointsDetail::count();
}

// From now on counts the allocation points passed (from any thread), and
// makes the `failAt`-th fail (1 the first; 0: none fails).
void countAllocationsForTesting(qint64 failAt);
// The points passed since counting began.
qint64 allocationsCountedForTesting();
// Ends the counting.
void stopCountingAllocationsForTesting();
