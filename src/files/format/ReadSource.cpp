#include "files/format/ReadSource.h"

#include "platform/core/AllocationPoints.h"

#include "platform/core/ProgramError.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most one read call asks for.
constexpr qint64 kMaxCallBytes = qint64(64) << 20;

QString systemReason(int error)
{
    return qt_error_string(error);
}

} // namespace

// What tells whether a plain file's content is still the one first seen: a
// file written in place, truncated or grown shows another size or time.
struct ReadSource::State
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const State &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::unique_ptr<ReadSource> ReadSource::openFile(const QString &path)
{
    std::unique_ptr<ReadSource> source(new ReadSource);
    source->m_path = path;
    const QByteArray name = QFile::encodeName(path);
    do {
        source->m_descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (source->m_descriptor < 0 && errno == EINTR);
    if (source->m_descriptor < 0)
        source->fail(systemReason(errno));
    struct stat status;
    if (::fstat(source->m_descriptor, &status) != 0)
        source->fail(systemReason(errno));
    if (S_ISDIR(status.st_mode))
        source->fail(systemReason(EISDIR));
    return source;
}

std::unique_ptr<ReadSource> ReadSource::ofBytes(QByteArrayView bytes)
{
    std::unique_ptr<ReadSource> source(new ReadSource);
    source->m_memory = bytes.isEmpty() ? "" : bytes.data();
    source->m_size = bytes.size();
    return source;
}

ReadSource::~ReadSource()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString ReadSource::detail(const QString &reason) const
{
    return m_path.isEmpty() ? reason : QDir::toNativeSeparators(m_path) + QLatin1Char('\n') + reason;
}

void ReadSource::fail(const QString &reason) const
{
    throw ProgramError(ProgramError::FileError, reason, detail(reason));
}

void ReadSource::beginRead()
{
    if (m_descriptor < 0)
        return; // bytes in memory
    m_held = QByteArray();
    m_memory = nullptr;
    m_size = 0;
    m_begun.reset();
    struct stat status;
    if (::fstat(m_descriptor, &status) != 0)
        fail(systemReason(errno));
    // A file that shows no size (as those of /proc) is read to its end as
    // it comes, as a pipe is.
    m_plain = S_ISREG(status.st_mode) && status.st_size > 0;
    if (!S_ISREG(status.st_mode))
        return;
    m_begun = std::make_unique<State>(
            State{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim});
    m_size = status.st_size;
}

bool ReadSource::unchangedSinceBegin() const
{
    if (!m_begun)
        return true;
    struct stat status;
    if (::fstat(m_descriptor, &status) != 0)
        fail(systemReason(errno));
    return State{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim} == *m_begun;
}

void ReadSource::readAt(char *out, qint64 offset, qint64 count) const
{
    if (m_memory) {
        if (offset + count > m_size)
            throw FileChangedWhileRead{};
        std::memcpy(out, m_memory + offset, size_t(count));
        return;
    }
    while (count > 0) {
        const ssize_t got = ::pread(m_descriptor, out, size_t(std::min(count, kMaxCallBytes)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(systemReason(errno));
        if (got == 0)
            throw FileChangedWhileRead{};
        out += got;
        offset += got;
        count -= got;
    }
}

void ReadSource::takeIntoMemory(const std::function<void()> &halfway)
{
    if (m_memory)
        return;
    bool halfwayCalled = false;
    const auto passHalfway = [&](qint64 have, qint64 total) {
        if (!halfwayCalled && halfway && have >= total / 2) {
            halfwayCalled = true;
            halfway();
        }
    };
    QByteArray bytes;
    if (m_plain && m_size > 0) {
        // A plain file as large as it was when the read began; one that
        // changes meanwhile is told by unchangedSinceBegin().
        allocationPoint();
        bytes.resize(m_size);
        qint64 have = 0;
        while (have < m_size) {
            const qint64 count = std::min(m_size - have, std::max<qint64>(1, std::min(kMaxCallBytes, m_size / 2)));
            try {
                readAt(bytes.data() + have, have, count);
            } catch (const FileChangedWhileRead &) {
                bytes.clear(); // cut short: the state tells the change
                break;
            }
            have += count;
            passHalfway(have, m_size);
        }
    } else {
        // A pipe or a file of no size: to its end as it comes.
        for (;;) {
            const qsizetype have = bytes.size();
            allocationPoint();
            bytes.resize(have + (qsizetype(1) << 20));
            ssize_t got;
            do {
                got = ::read(m_descriptor, bytes.data() + have, size_t(bytes.size() - have));
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                fail(systemReason(errno));
            bytes.resize(have + qsizetype(got));
            if (got == 0)
                break;
        }
        passHalfway(1, 1);
    }
    m_held = std::move(bytes);
    m_memory = m_held.constData();
    m_size = m_held.size();
}
