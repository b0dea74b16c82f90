#include "platform/core/MemoryUse.h"

#include "platform/core/Processors.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limitAllocatorArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, std::max(1, usableProcessors()));
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
