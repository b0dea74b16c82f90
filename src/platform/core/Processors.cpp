#include "platform/core/Processors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

// Processors in this process's affinity mask; 0 when it cannot be read.
int affinityCount()
{
#ifdef __linux__
    // Masks of machines with more than CPU_SETSIZE processors need a larger set.
    for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 4) {
        cpu_set_t *set = CPU_ALLOC(processors);
        if (!set)
            return 0;
        const size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read)
            return count;
        if (errno != EINVAL)
            return 0;
    }
#endif
    return 0;
}

} // namespace

int processorsAllowed(int affinityCount, const std::vector<QByteArray> &cpuMaxContents)
{
    int allowed = affinityCount > 0 ? affinityCount : std::numeric_limits<int>::max();
    for (const QByteArray &contents : cpuMaxContents) {
        const QList<QByteArray> fields = contents.simplified().split(' ');
        if (fields.size() != 2 || fields[0] == "max")
            continue;
        bool quotaRead = false;
        bool periodRead = false;
        const qint64 quota = fields[0].toLongLong(&quotaRead);
        const qint64 period = fields[1].toLongLong(&periodRead);
        if (!quotaRead || !periodRead || quota <= 0 || period <= 0)
            continue;
        const qint64 processors = (quota + period - 1) / period;
        allowed = int(std::min<qint64>(allowed, processors));
    }
    if (allowed == std::numeric_limits<int>::max())
        return 1;
    return std::max(1, allowed);
}

std::vector<QByteArray> cpuMaxContents(const QString &root, const QByteArray &selfCgroup)
{
    // The unified hierarchy's line reads "0::/path/of/the/group".
    QByteArray group;
    for (const QByteArray &line : selfCgroup.split('\n')) {
        if (line.startsWith("0::")) {
            group = line.mid(3).trimmed();
            break;
        }
    }
    std::vector<QByteArray> found;
    QString path = QDir::cleanPath(QString::fromUtf8(group));
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    // From the group up to the root; a path that climbs out stops at the root.
    for (int depth = 0; depth < 64; ++depth) {
        const QByteArray contents = fileContents(root + (path == u"/" ? QString() : path) + QStringLiteral("/cpu.max"));
        if (!contents.isEmpty())
            found.push_back(contents);
        if (path == u"/")
            break;
        path = path.left(std::max<qsizetype>(1, path.lastIndexOf(u'/')));
    }
    return found;
}

namespace {
std::atomic<int> s_testProcessors{0};
}

void setUsableProcessorsForTesting(int processors)
{
    s_testProcessors = processors;
}

int usableProcessors()
{
    if (const int forced = s_testProcessors.load(std::memory_order_relaxed); forced > 0)
        return forced;
    static const int processors = [] {
        const QByteArray self = fileContents(QStringLiteral("/proc/self/cgroup"));
        return processorsAllowed(affinityCount(), cpuMaxContents(QStringLiteral("/sys/fs/cgroup"), self));
    }();
    return processors;
}
