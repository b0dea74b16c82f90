#pragma once

#include "files/format/RecoveryJournal.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class GridModel;

// Keeps the unsaved changes of one window's list on disk while the window
// runs, so that a crash, a kill or a power cut loses at most the last moments
// of work. The store is a folder of its own under the recovery folder
// (0700, files 0600): a lock the running window holds, a snapshot of every
// cell text, the journal of changes after it, and a small description.
//
// Every change of the grid's texts is recorded on the interface thread at
// the cost of a few row handles; within flushDelay of the first change since
// the last flush they are handed to the store's own writer thread, which
// appends them to the journal and syncs it, or writes a new snapshot when a
// change was too large for the journal. A list that equals its file (just
// opened, saved or new) keeps nothing on disk. The window's normal end
// removes the store; a crash leaves it, and the next start offers it.
//
// A store that cannot be written never stops editing: it says so once
// (unavailable) and records nothing more.
class RecoveryStore : public QObject
{
    Q_OBJECT

public:
    // $XDG_STATE_HOME/fonaro/recovery (~/.local/state/fonaro/recovery).
    static QString defaultFolder();

    RecoveryStore(GridModel &grid, const QString &folder, QObject *parent = nullptr);
    ~RecoveryStore() override;

    bool isActive() const;
    // The folder of this window's store.
    QString path() const;

    // The list now equals `listFile` (empty: a new list of no file): nothing
    // unsaved is left to keep.
    void markClean(const QString &listFile);
    // The list's own file changed name without the list becoming clean.
    void setListFile(const QString &listFile);
    // Hands what is pending to the writer now and waits until it is on
    // disk (before the process ends on a signal; tests).
    void flush();

    // Changes reach the writer this long after the first unflushed one.
    static constexpr int kFlushDelayMs = 500;

Q_SIGNALS:
    // Recording stopped for good: the folder cannot be written.
    void unavailable(const QString &reason);

private:
    class Writer;
    void changed();
    void handOver();
    void fail(const QString &reason);

    GridModel &m_grid;
    JournalRecorder m_recorder;
    QTimer m_timer;
    std::unique_ptr<Writer> m_writer;
    QString m_path;
    int m_lockFd = -1;
    bool m_needSnapshot = true; // the next change starts from a new snapshot
    bool m_clean = true;
    bool m_failed = false;
    qsizetype m_journalUnits = 0; // rows and order entries in the journal since the snapshot
    QString m_listFile;
};

// A store left behind by a window that no longer runs. It holds the store's
// lock while it exists, so two starting windows never both take it.
class AbandonedRecovery
{
public:
    AbandonedRecovery(AbandonedRecovery &&other) noexcept;
    AbandonedRecovery &operator=(AbandonedRecovery &&other) noexcept;
    ~AbandonedRecovery();

    // Stores under `folder` whose window is gone and that hold unsaved
    // changes, the latest first.
    static std::vector<AbandonedRecovery> find(const QString &folder);

    // The store's folder.
    QString path() const { return m_folder; }
    QString listFile() const { return m_listFile; }
    int changeCount() const { return m_changes; }
    QDateTime lastChange() const { return m_lastChange; }
    // The list's file is no longer the one the changes were made over.
    bool listFileChanged() const { return m_listFileChanged; }

    // Every cell text as the window last had them; throws RecoveryDataError
    // when the store is damaged beyond its last whole record.
    RowStore load() const;
    // Removes the store.
    void discard();
    // Lets go of the store, leaving it for another window to take.
    void release();

private:
    AbandonedRecovery() = default;
    QString m_folder;
    int m_lockFd = -1;
    int m_generation = 0;
    QString m_listFile;
    int m_changes = 0;
    QDateTime m_lastChange;
    bool m_listFileChanged = false;
};
