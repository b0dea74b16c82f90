#include "platform/core/MemoryUse.h"

#include "platform/core/Processors.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Arenas at most: a few threads allocating at once seldom wait for each other.
constexpr int kMostArenas = 4;
} // namespace

void limitAllocatorArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, std::clamp(usableProcessors(), 1, kMostArenas));
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
