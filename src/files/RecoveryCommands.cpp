#include "files/RecoveryCommands.h"

#include "files/RecoveryStore.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/Runtime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>

#include <csignal>
#include <new>
#include <set>

#include <sys/socket.h>
#include <unistd.h>

namespace {

enum Answer { Recover = 0, Discard = 1, Later = 2 };

// Every window's store, for the termination signals.
std::set<RecoveryCommands *> &liveCommands()
{
    static std::set<RecoveryCommands *> all;
    return all;
}

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

} // namespace

RecoveryCommands::RecoveryCommands(FlexGrid &grid, Runtime &runtime, const QString &folder, QObject *parent)
    : QObject(parent), m_grid(grid), m_runtime(runtime), m_folder(folder),
      m_store(std::make_unique<RecoveryStore>(grid, folder))
{
    connect(m_store.get(), &RecoveryStore::unavailable, this, [this](const QString &reason) {
        Q_EMIT statusMessage(QStringLiteral("无法保存恢复数据（%1），意外退出时未保存的修改将丢失").arg(reason));
    });
    liveCommands().insert(this);
}

RecoveryCommands::~RecoveryCommands()
{
    liveCommands().erase(this);
}

QString RecoveryCommands::question(const AbandonedRecovery &found)
{
    const QString name = found.listFile().isEmpty() ? QStringLiteral("（未命名的通讯录）")
                                                    : QFileInfo(found.listFile()).fileName();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QString text = QStringLiteral("Fonaro 上次没有正常退出，找到未保存的修改：\n%1（%2 处修改，最后一次在 %3）\n")
                       .arg(name)
                       .arg(found.changeCount())
                       .arg(chinese.toString(found.lastChange(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (found.listFileChanged())
        text += QStringLiteral("此后文件 %1 已被修改；恢复的是当时窗口中的通讯录，不是磁盘上的文件。\n")
                    .arg(found.listFile());
    return text + QStringLiteral("要恢复吗？");
}

bool RecoveryCommands::offerAbandoned()
{
    std::vector<AbandonedRecovery> found = AbandonedRecovery::find(m_folder);
    bool here = false;
    for (AbandonedRecovery &store : found) {
        const int answer = m_runtime.Choose(question(store),
                                            {QStringLiteral("恢复"), QStringLiteral("丢弃"), QStringLiteral("以后再说")},
                                            Recover, Later);
        if (answer == Discard) {
            store.discard();
        } else if (answer == Recover && !here) {
            here = takeInto(store);
        } else if (answer == Recover) {
            // This window shows a list already: another window takes this one.
            const QString name = QFileInfo(store.path()).fileName();
            store.release(); // its lock goes to the new window
            m_runtime.StartProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--recover"), name});
        }
    }
    return here;
}

bool RecoveryCommands::recover(const QString &name)
{
    for (AbandonedRecovery &store : AbandonedRecovery::find(m_folder)) {
        if (QFileInfo(store.path()).fileName() == name)
            return takeInto(store);
    }
    return false;
}

bool RecoveryCommands::takeInto(AbandonedRecovery &found)
{
    RowStore rows;
    try {
        rows = found.load();
    } catch (const RecoveryDataError &) {
        m_runtime.MsgBox(QStringLiteral("恢复数据已损坏，无法恢复。"), 16);
        return false;
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), 16);
        return false;
    }
    // Row 0 is the header the window made; the contacts and their numbers
    // come as they were.
    std::vector<PackedRow> bodies;
    bodies.reserve(size_t(std::max(0, rows.rowCount() - 1)));
    for (int r = 1; r < rows.rowCount(); ++r)
        bodies.push_back(rows.body(r));
    m_grid.setRows(1);
    m_grid.appendPackedRows(std::move(bodies), 1);
    for (int r = 1; r < rows.rowCount(); ++r) {
        if (rows.head(r) != m_grid.cellView(r, 0))
            m_grid.setTextMatrix(r, 0, rows.head(r).toString());
    }
    if (m_grid.Rows() > m_grid.FixedRows()) {
        m_grid.setRow(1);
        m_grid.setCol(1);
    }
    const QString listFile = found.listFile();
    // The list is safe in this window's own store before the old one goes.
    listFileChanged(listFile);
    flush();
    found.discard();
    Q_EMIT recovered(listFile);
    return true;
}

void RecoveryCommands::listMatchesFile(const QString &listFile)
{
    if (m_store)
        m_store->markClean(listFile);
}

void RecoveryCommands::listFileChanged(const QString &listFile)
{
    if (m_store)
        m_store->setListFile(listFile);
}

void RecoveryCommands::flush()
{
    if (m_store)
        m_store->flush();
}

void RecoveryCommands::stopKeeping()
{
    m_store.reset();
}

void RecoveryCommands::flushOnTermination()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1)
            return;
        for (RecoveryCommands *commands : liveCommands())
            commands->flush();
        // The store stays for the next start; the process ends as the
        // signal would have ended it.
        std::signal(int(number), SIG_DFL);
        ::raise(int(number));
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
