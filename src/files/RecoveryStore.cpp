#include "files/RecoveryStore.h"

#include "platform/grid/model/GridModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QRandomGenerator>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString snapshotName(int generation)
{
    return QStringLiteral("snapshot-%1").arg(generation);
}

QString journalName(int generation)
{
    return QStringLiteral("journal-%1").arg(generation);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes `bytes` to a new file `name` in `folder` and syncs it, then puts it
// in place of any file of that name and syncs the folder: the old or the new
// file is there after a crash, never a part of one.
QString replaceFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(folder + u'/' + name);
    const QByteArray temporary = target + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemReason(errno);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.constData());
            return systemReason(error);
        }
        at += n;
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemReason(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return systemReason(errno);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// Appends to an open journal and syncs it.
QString appendAndSync(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return systemReason(n < 0 ? errno : ENOSPC);
        at += n;
    }
    if (::fdatasync(fd) != 0)
        return systemReason(errno);
    return {};
}

struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0;
};

FileStamp stampOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecoveryDataError();
    return file.readAll();
}

// The description of a store: the list's file, as it was when the list last
// equalled it, the generation of snapshot and journal that hold the changes
// (0: none, the list equals its file), how many changes and when the last.
struct Description
{
    QString listFile;
    FileStamp listStamp;
    int generation = 0;
    int changes = 0;
    qint64 lastChange = 0; // ms since the epoch

    QByteArray toJson() const
    {
        QJsonObject o;
        o[QStringLiteral("list")] = listFile;
        o[QStringLiteral("listSize")] = double(listStamp.size);
        o[QStringLiteral("listModified")] = QString::number(listStamp.modified);
        o[QStringLiteral("generation")] = generation;
        o[QStringLiteral("changes")] = changes;
        o[QStringLiteral("lastChange")] = double(lastChange);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    static Description fromJson(const QByteArray &json)
    {
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        Description d;
        d.listFile = o.value(QStringLiteral("list")).toString();
        d.listStamp.size = qint64(o.value(QStringLiteral("listSize")).toDouble(-1));
        d.listStamp.modified = o.value(QStringLiteral("listModified")).toString().toLongLong();
        d.generation = o.value(QStringLiteral("generation")).toInt();
        d.changes = o.value(QStringLiteral("changes")).toInt();
        d.lastChange = qint64(o.value(QStringLiteral("lastChange")).toDouble());
        return d;
    }
};

constexpr auto kDescription = "store.json";
constexpr auto kLock = "lock";

} // namespace

// The store's writer thread: the jobs the interface thread hands over, done
// in order, each synced before the next. A failed job ends all writing.
class RecoveryStore::Writer
{
public:
    struct Snapshot
    {
        RowStore rows;
        int changes;
    };
    struct Append
    {
        std::vector<JournalOp> ops;
        int changes;
    };
    struct Clean
    {
        QString listFile;
    };
    struct Rename
    {
        QString listFile;
    };
    using Job = std::variant<Snapshot, Append, Clean, Rename>;

    Writer(QString folder, RecoveryStore *owner) : m_folder(std::move(folder)), m_owner(owner)
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_journal >= 0)
            ::close(m_journal);
    }

    void post(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return (m_jobs.empty() && !m_busy) || m_failed; });
    }

    // Written by the interface thread before the first job only.
    Description description;

private:
    void run()
    {
        while (true) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty() || m_failed) {
                    m_jobs.clear();
                    m_idle.notify_all();
                    if (m_stop)
                        return;
                    continue;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            const QString error = std::visit([this](auto &j) { return doJob(j); }, job);
            std::lock_guard lock(m_mutex);
            m_busy = false;
            if (!error.isEmpty()) {
                m_failed = true;
                QMetaObject::invokeMethod(m_owner, [owner = m_owner, error] { owner->fail(error); }, Qt::QueuedConnection);
            }
            m_idle.notify_all();
        }
    }

    QString writeDescription()
    {
        return replaceFile(m_folder, QString::fromLatin1(kDescription), description.toJson());
    }

    void dropGeneration(int generation)
    {
        if (generation <= 0)
            return;
        QFile::remove(m_folder + u'/' + snapshotName(generation));
        QFile::remove(m_folder + u'/' + journalName(generation));
    }

    QString doJob(Snapshot &job)
    {
        const int generation = description.generation + 1;
        QFile out(m_folder + u'/' + snapshotName(generation) + QStringLiteral(".new"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return out.errorString();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool written = writeSnapshot(out, job.rows) && out.flush();
        job.rows = RowStore(); // the handles go back before the sync waits
        if (!written || ::fdatasync(out.handle()) != 0) {
            const QString reason = written ? systemReason(errno) : out.errorString();
            out.close();
            out.remove();
            return reason;
        }
        out.close();
        if (!out.rename(m_folder + u'/' + snapshotName(generation)))
            return out.errorString();
        if (QString error = replaceFile(m_folder, journalName(generation), journalHeader()); !error.isEmpty())
            return error;
        const int fd = ::open(QFile::encodeName(m_folder + u'/' + journalName(generation)).constData(),
                              O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return systemReason(errno);
        const int old = description.generation;
        description.generation = generation;
        description.changes += job.changes;
        description.lastChange = QDateTime::currentMSecsSinceEpoch();
        if (QString error = writeDescription(); !error.isEmpty()) {
            ::close(fd);
            return error;
        }
        if (m_journal >= 0)
            ::close(m_journal);
        m_journal = fd;
        dropGeneration(old);
        return {};
    }

    QString doJob(Append &job)
    {
        if (m_journal < 0)
            return {};
        if (QString error = appendAndSync(m_journal, encodeJournalRecords(job.ops)); !error.isEmpty())
            return error;
        description.changes += job.changes;
        description.lastChange = QDateTime::currentMSecsSinceEpoch();
        return writeDescription();
    }

    QString doJob(Clean &job)
    {
        if (m_journal >= 0) {
            ::close(m_journal);
            m_journal = -1;
        }
        const int old = description.generation;
        description.listFile = job.listFile;
        description.listStamp = stampOf(job.listFile);
        description.generation = 0;
        description.changes = 0;
        const QString error = writeDescription();
        dropGeneration(old);
        return error;
    }

    QString doJob(Rename &job)
    {
        description.listFile = job.listFile;
        // With nothing unsaved on disk yet, the list is still the file as it
        // is now (a command that made it clean names its file afterwards).
        if (description.generation == 0)
            description.listStamp = stampOf(job.listFile);
        return writeDescription();
    }

    QString m_folder;
    RecoveryStore *m_owner;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    bool m_busy = false;
    bool m_failed = false;
    int m_journal = -1;
};

QString RecoveryStore::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/fonaro/recovery");
}

namespace {

// Makes `path` and the folders above it that are missing, the new ones
// private to the user.
bool makePrivateFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return ::chmod(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isWritable();
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !QFileInfo(parent).isDir() && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

RecoveryStore::RecoveryStore(GridModel &grid, const QString &folder, QObject *parent)
    : QObject(parent), m_grid(grid)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kFlushDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryStore::handOver);

    const QString own = folder + QStringLiteral("/%1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (!makePrivateFolder(folder) || ::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
        m_failed = true;
        QMetaObject::invokeMethod(this, [this, reason = systemReason(errno)] { Q_EMIT unavailable(reason); },
                                  Qt::QueuedConnection);
        return;
    }
    const int lock = ::open(QFile::encodeName(own + u'/' + QString::fromLatin1(kLock)).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        m_failed = true;
        QDir(own).removeRecursively();
        QMetaObject::invokeMethod(this, [this, reason = systemReason(errno)] { Q_EMIT unavailable(reason); },
                                  Qt::QueuedConnection);
        return;
    }
    // The lock stays held by this descriptor until the process ends, however
    // it ends: that tells a running window's store from an abandoned one.
    m_writer = std::make_unique<Writer>(own, this);
    m_lockFd = lock;
    m_path = own;
    m_writer->post(Writer::Clean{});
    m_recorder.setOnChange([this] { changed(); });
    m_grid.setCellStoreObserver(&m_recorder);
}

RecoveryStore::~RecoveryStore()
{
    m_grid.setCellStoreObserver(nullptr);
    m_writer.reset();
    // A window that ends normally leaves nothing to recover.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool RecoveryStore::isActive() const
{
    return !m_failed;
}

QString RecoveryStore::path() const
{
    return m_path;
}

void RecoveryStore::changed()
{
    m_clean = false;
    if (!m_timer.isActive() && !m_failed)
        m_timer.start();
}

void RecoveryStore::handOver()
{
    m_timer.stop();
    if (m_failed || !m_writer || m_recorder.isEmpty())
        return;
    const int changes = m_recorder.changeCount();
    const bool overflowed = m_recorder.overflowed();
    std::vector<JournalOp> ops = m_recorder.take();
    if (m_needSnapshot || overflowed) {
        // A copy of handles and heads, no cell text: the writer formats it.
        m_writer->post(Writer::Snapshot{m_grid.cellStore(), changes});
        m_needSnapshot = false;
        m_journalUnits = 0;
        return;
    }
    for (const JournalOp &op : ops)
        m_journalUnits += qsizetype(op.bodies.size() + op.order.size()) + 1;
    m_writer->post(Writer::Append{std::move(ops), changes});
    // A journal that has grown long is folded into a snapshot at the next
    // change, so that a recovery never replays for long.
    if (m_journalUnits > 200000)
        m_needSnapshot = true;
}

void RecoveryStore::markClean(const QString &listFile)
{
    if (m_failed || !m_writer)
        return;
    m_timer.stop();
    m_recorder.take();
    m_needSnapshot = true;
    m_clean = true;
    m_listFile = listFile;
    m_writer->post(Writer::Clean{listFile});
}

void RecoveryStore::setListFile(const QString &listFile)
{
    if (m_failed || !m_writer || listFile == m_listFile)
        return;
    m_listFile = listFile;
    m_writer->post(Writer::Rename{listFile});
}

void RecoveryStore::flush()
{
    if (m_failed || !m_writer)
        return;
    handOver();
    m_writer->waitUntilIdle();
}

void RecoveryStore::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_timer.stop();
    m_grid.setCellStoreObserver(nullptr);
    m_recorder.take();
    Q_EMIT unavailable(reason);
}

AbandonedRecovery::AbandonedRecovery(AbandonedRecovery &&other) noexcept
{
    *this = std::move(other);
}

AbandonedRecovery &AbandonedRecovery::operator=(AbandonedRecovery &&other) noexcept
{
    if (this != &other) {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_folder = std::move(other.m_folder);
        m_lockFd = std::exchange(other.m_lockFd, -1);
        m_generation = other.m_generation;
        m_listFile = std::move(other.m_listFile);
        m_changes = other.m_changes;
        m_lastChange = other.m_lastChange;
        m_listFileChanged = other.m_listFileChanged;
    }
    return *this;
}

AbandonedRecovery::~AbandonedRecovery()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::vector<AbandonedRecovery> AbandonedRecovery::find(const QString &folder)
{
    std::vector<AbandonedRecovery> found;
    const QFileInfoList stores = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &store : stores) {
        const QString path = store.absoluteFilePath();
        const int lock = ::open(QFile::encodeName(path + u'/' + QString::fromLatin1(kLock)).constData(),
                                O_RDWR | O_CLOEXEC);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock); // its window still runs
            continue;
        }
        AbandonedRecovery candidate;
        candidate.m_folder = path;
        candidate.m_lockFd = lock;
        QFile description(path + u'/' + QString::fromLatin1(kDescription));
        if (!description.open(QIODevice::ReadOnly)) {
            // Died before it wrote anything, or a window starting right now.
            if (store.lastModified().secsTo(QDateTime::currentDateTime()) > 60)
                candidate.discard();
            continue;
        }
        const Description d = Description::fromJson(description.readAll());
        if (d.generation <= 0 || !QFile::exists(path + u'/' + snapshotName(d.generation))) {
            candidate.discard(); // nothing unsaved
            continue;
        }
        candidate.m_generation = d.generation;
        candidate.m_listFile = d.listFile;
        candidate.m_changes = d.changes;
        candidate.m_lastChange = QDateTime::fromMSecsSinceEpoch(d.lastChange);
        const FileStamp now = stampOf(d.listFile);
        candidate.m_listFileChanged = !d.listFile.isEmpty()
            && (now.size != d.listStamp.size || now.modified != d.listStamp.modified);
        found.push_back(std::move(candidate));
    }
    std::sort(found.begin(), found.end(), [](const AbandonedRecovery &a, const AbandonedRecovery &b) {
        return a.m_lastChange > b.m_lastChange;
    });
    return found;
}

RowStore AbandonedRecovery::load() const
{
    RowStore rows = readSnapshot(readWhole(m_folder + u'/' + snapshotName(m_generation)));
    std::vector<JournalOp> ops;
    const QString journal = m_folder + u'/' + journalName(m_generation);
    if (QFile::exists(journal) && !decodeJournal(readWhole(journal), ops))
        throw RecoveryDataError();
    for (const JournalOp &op : ops)
        applyJournalOp(rows, op);
    return rows;
}

void AbandonedRecovery::discard()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

void AbandonedRecovery::release()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_folder.clear();
}
