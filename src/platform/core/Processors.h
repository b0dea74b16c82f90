#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// How many processors this process may keep busy at once: the processors
// its affinity mask lets it run on, bounded by the CPU quota of its control
// group (and of every group above it), at least one. A program started with
// `taskset -c 0`, or in a container given one CPU's worth of time, gains
// nothing from a second thread of work and loses the cost of handing work
// over. Read once; the thread engine is sized by it.
int usableProcessors();

// The rule, apart from where its facts come from: `affinityCount`
// processors in the mask (0 when unknown), and the contents of each
// `cpu.max` file from the process's own group up to the root ("max 100000",
// or a quota and a period in microseconds: "150000 100000" allows one and a
// half processors, which rounds up to two threads). Unreadable contents
// bound nothing.
int processorsAllowed(int affinityCount, const std::vector<QByteArray> &cpuMaxContents);

// The `cpu.max` contents that bound a process whose /proc/self/cgroup reads
// `selfCgroup`, under the control-group file system mounted at `root`: its
// own group's first, the root's last. Files that are missing are left out.
std::vector<QByteArray> cpuMaxContents(const QString &root, const QByteArray &selfCgroup);

// Makes usableProcessors() return `processors` (0: what the system says).
// Only before the thread engine's first use: it keeps the threads it started.
void setUsableProcessorsForTesting(int processors);
