#include "platform/core/AllocationPoints.h"

#include <new>

namespace {
std::atomic<qint64> s_passed{0};
std::atomic<qint64> s_failAt{0};
} // namespace

std::atomic<bool> AllocationPointsDetail::counting{false};

void AllocationPointsDetail::count()
{
    const qint64 passed = ++s_passed;
    if (passed == s_failAt.load(std::memory_order_relaxed))
        throw std::bad_alloc();
}

void countAllocationsForTesting(qint64 failAt)
{
    s_passed = 0;
    s_failAt = failAt;
    AllocationPointsDetail::counting = true;
}

qint64 allocationsCountedForTesting()
{
    return s_passed.load();
}

void stopCountingAllocationsForTesting()
{
    AllocationPointsDetail::counting = false;
    s_failAt = 0;
}
