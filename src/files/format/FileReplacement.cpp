#include "files/format/FileReplacement.h"

#include "platform/core/Parallel.h"

#include "files/format/ContactFile.h"
#include "platform/core/ProgramError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fileError(const QString &message)
{
    throw ProgramError(ProgramError::FileError, message);
}

[[noreturn]] void systemError(int error)
{
    fileError(qt_error_string(error));
}

ContactFileSteps &steps()
{
    static ContactFileSteps current;
    return current;
}

// A file or folder that nobody may write to is read-only for us too, even for
// a user (root) whom the system would let through.
bool isReadOnly(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & kAnyWrite);
}

// The file a save really replaces: the end of a chain of symbolic links, or
// `path` itself. A chain that never ends (a loop) is refused.
QString replacedFile(const QString &path)
{
    QFileInfo info(path);
    for (int hop = 0; info.isSymLink(); ++hop) {
        if (hop == 40)
            systemError(ELOOP);
        info = QFileInfo(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// The path to hand QSaveFile, once the target and its folder have been judged.
QString checkedTarget(const QString &path)
{
    const QString real = replacedFile(path);
    const QFileInfo target(real);
    if (target.exists() && !target.isFile())
        systemError(target.isDir() ? EISDIR : EINVAL);
    if (target.exists() && isReadOnly(target))
        systemError(EACCES);
    if (!QFileInfo(target.absolutePath()).isDir())
        systemError(ENOENT);
    if (isReadOnly(QFileInfo(target.absolutePath())))
        systemError(EACCES);
    return real;
}

// The file a save replaces, held open across the rename. The rename then only
// takes its name away; letting go of the last reference to it, which frees its
// blocks and drops its pages (milliseconds for a file of many megabytes), is
// left to a thread of its own once the new file is in place. Where that is not
// possible the old file goes in the rename as usual.
class ReplacedFileHold
{
public:
    explicit ReplacedFileHold(const QString &path)
    {
#ifdef __linux__
        m_fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
        Q_UNUSED(path);
#endif
    }
    ReplacedFileHold(const ReplacedFileHold &) = delete;
    ReplacedFileHold &operator=(const ReplacedFileHold &) = delete;
    ~ReplacedFileHold() { close(m_fd); }

    // The save is complete: the old file, now without a name, goes elsewhere.
    void releaseLater() noexcept
    {
        if (m_fd < 0)
            return;
        try {
            runDetached([fd = m_fd] { close(fd); });
            m_fd = -1;
        } catch (...) {
            // no memory for the job: the destructor lets it go here
        }
    }

private:
    static void close(int fd)
    {
#ifdef __linux__
        if (fd >= 0)
            ::close(fd);
#else
        Q_UNUSED(fd);
#endif
    }

    int m_fd = -1;
};

// Asks the disk to start writing bytes [from, to) of the open file `fd`
// without waiting for it, so that the sync of the commit finds most of the
// file already written. Only a hint: the sync decides whether the save is on
// disk, so a failure here is none.
void startWriteback(int fd, qint64 from, qint64 to)
{
#ifdef __linux__
    if (fd >= 0 && to > from)
        ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

// Gives the new file at `fd` the owner and group of the file it replaces,
// as far as the process may: a user who may not give a file away still may
// give it one of their own groups. What the system refuses stays as made.
void keepOwner(int fd, const QString &target)
{
#ifdef __linux__
    struct stat old;
    struct stat made;
    if (::stat(QFile::encodeName(target).constData(), &old) != 0 || ::fstat(fd, &made) != 0)
        return;
    if (old.st_uid == made.st_uid && old.st_gid == made.st_gid)
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0 || old.st_gid == made.st_gid)
        return;
    if (::fchown(fd, uid_t(-1), old.st_gid) != 0)
        return; // a group not the user's own: the file stays as made
#else
    Q_UNUSED(fd);
    Q_UNUSED(target);
#endif
}

int syncFile(int fd)
{
    if (steps().syncFile)
        return steps().syncFile(fd);
#ifdef __linux__
    return ::fdatasync(fd);
#else
    Q_UNUSED(fd);
    return 0;
#endif
}

// Closes a second descriptor of the file: a file system that reports write
// errors only when a file is closed (NFS: quota, deferred writes) reports
// them on every close of it, so this one tells before the commit what the
// commit's own close would not.
int closeCopy(int fd)
{
#ifdef __linux__
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return -1;
    if (steps().closeFile)
        return steps().closeFile(copy);
    return ::close(copy);
#else
    Q_UNUSED(fd);
    return 0;
#endif
}

// Commits `file`, which replaces `target`, and fails as a FileError if that
// fails; the old file of that name is let go of on another thread. The new
// file is on the disk first: its bytes synced and a close of it checked, as
// QSaveFile does not check its own sync; a failure of either keeps the old
// file as it was.
void commitReplacing(QSaveFile &file, const QString &target)
{
    if (!file.flush())
        fileError(file.errorString());
    keepOwner(file.handle(), target);
    if (syncFile(file.handle()) != 0)
        systemError(errno);
    if (closeCopy(file.handle()) != 0)
        systemError(errno);
    ReplacedFileHold old(target);
    if (!file.commit())
        fileError(file.errorString());
    old.releaseLater();
}

} // namespace

const ContactFileSteps &contactFileSteps()
{
    return steps();
}

void setContactFileStepsForTesting(ContactFileSteps replacement)
{
    steps() = std::move(replacement);
}

QString checkedSaveTarget(const QString &path)
{
    return checkedTarget(path);
}

void startFileWriteback(int fd, qint64 from, qint64 to)
{
    startWriteback(fd, from, to);
}

void commitSave(QSaveFile &file, const QString &target)
{
    commitReplacing(file, target);
}
