#pragma once

#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The process's memory as the system sees it, for the memory figures of both
// benchmark programs.

// Resident set size now, from /proc/self/statm.
inline qint64 residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// The most resident memory since resetPeakResident(), from VmHWM.
inline qint64 peakResidentBytes()
{
    qint64 kilobytes = 0;
    if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kilobytes = std::atoll(line + 6);
                break;
            }
        }
        std::fclose(f);
    }
    return kilobytes * 1024;
}

inline void resetPeakResident()
{
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Heap blocks in use, mapped ones included: what the rows really hold,
// whatever the allocator keeps around them.
inline qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}
