#include "ParallelFloors.h"

#include "platform/core/Parallel.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 kSmallestPiece = 192 << 10;
constexpr qint64 kLargestPiece = 1 << 20;
constexpr qint64 kPiecesPerThread = 32;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Runs io(offset, count) for each piece of [0, size) on every thread; the
// first errno any piece met, else 0.
template<typename Io>
int forEachPiece(qint64 size, Io io)
{
    const qint64 piece = floorPieceBytes(size);
    const qint64 count = std::max<qint64>(1, (size + piece - 1) / piece);
    std::atomic<int> failed{0};
    forEachInParallel(qsizetype(count), [&](qsizetype k) {
        const qint64 from = qint64(k) * piece;
        const qint64 to = std::min(size, from + piece);
        for (qint64 at = from; at < to;) {
            const ssize_t done = io(at, to - at);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                int expected = 0;
                failed.compare_exchange_strong(expected, done < 0 ? errno : EIO);
                return;
            }
            at += done;
        }
    });
    return failed.load();
}

} // namespace

qint64 floorPieceBytes(qint64 size)
{
    const qint64 threads = parallelThreads();
    return std::clamp(size / (kPiecesPerThread * threads), kSmallestPiece, kLargestPiece);
}

QByteArray readInParallel(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = reason(errno);
        return {};
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *error = reason(errno);
        ::close(fd);
        return {};
    }
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    char *out = bytes.data();
    const int failed = forEachPiece(info.st_size, [&](qint64 at, qint64 count) {
        return ::pread(fd, out + at, size_t(count), off_t(at));
    });
    ::close(fd);
    if (failed) {
        *error = reason(failed);
        return {};
    }
    return bytes;
}

bool writeInParallel(const QString &path, const QByteArray &bytes, bool sync, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = reason(errno);
        return false;
    }
    const char *in = bytes.constData();
    int failed = forEachPiece(bytes.size(), [&](qint64 at, qint64 count) {
        return ::pwrite(fd, in + at, size_t(count), off_t(at));
    });
    if (!failed && sync && ::fdatasync(fd) != 0)
        failed = errno;
    if (::close(fd) != 0 && !failed)
        failed = errno;
    if (failed)
        *error = reason(failed);
    return !failed;
}
