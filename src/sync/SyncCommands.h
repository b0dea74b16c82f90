#pragma once

#include "platform/core/PackedRow.h"
#include "sync/model/SyncEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class Runtime;
class SecretStore;
class StatusBarControl;

// What the sync needs of the window's list, and nothing else of it.
struct SyncListAccess
{
    std::function<QString()> listFile;            // the list's file; empty before it has one
    std::function<std::vector<PackedRow>()> rows; // the contact rows, first to last
    // Makes the outcome's row changes in the list as ONE step of its
    // history, whose later undo and redo are told to `crossed` (true: undone).
    std::function<void(const SyncOutcome &, std::function<void(bool undone)> crossed)> apply;
    // Writes the list into its file; empty on success, else why not.
    std::function<QString()> save;
    // Runs the command as one of those that change the list: refused while
    // another runs (the sync's dialogs and network turn the event loop).
    std::function<void(const std::function<void()> &command)> runCommand;
};

// 文件 → 同步...: two-way sync of the open list with a CardDAV address book.
// The account dialog (server, user, password, book), the engine with a
// progress window that can cancel, the conflict list, the question before
// many deletions; then the changes as one step of the list's history, the
// list written to its file and, only after that, the sync state saved (a
// state that ran ahead of the file would take the contacts the file lacks
// for deletions). The status bar keeps the last sync's summary.
class SyncCommands : public QObject
{
    Q_OBJECT

public:
    SyncCommands(Runtime &runtime, SyncListAccess list, QWidget *window, StatusBarControl *statusBar, QObject *parent = nullptr);
    ~SyncCommands() override;

    // Adds 同步... to `fileMenu` before `before` (at the end when null).
    void addTo(QMenu *fileMenu, QAction *before);
    QAction *action() const { return m_action; }

    void sync();

    // Seams the tests answer; unset, the dialogs ask.
    std::function<bool(SyncAccount &account, QString &password)> chooseAccount;
    std::function<bool(std::vector<SyncConflict> &conflicts)> settleConflicts;
    void setSecretStore(std::unique_ptr<SecretStore> store);
    CardDavClient &client() { return *m_client; }

    // "上次同步 …, 收到 N, 发出 N, 冲突 N", or empty before the first sync.
    QString summary() const;
    // Shows the last sync of `listFile` (nothing for a list never synced),
    // when the list's file is another than the one shown.
    void showStateOf(const QString &listFile);

private:
    class Questions;
    void run();
    bool askAccount(SyncAccount &account, QString &password);
    bool askConflicts(std::vector<SyncConflict> &conflicts);
    void showSummary(const SyncState &state);
    // What the undo and redo of the step a sync made tell its state.
    std::function<void(bool undone)> stepMarks(const QString &file, const std::vector<ContactCells> &rows,
                                              const SyncOutcome &outcome);

    Runtime &m_runtime;
    SyncListAccess m_list;
    QWidget *m_window;
    StatusBarControl *m_statusBar;
    QAction *m_action = nullptr;
    QLabel *m_summary = nullptr;
    CardDavClient *m_client;
    std::unique_ptr<SecretStore> m_secrets;
    bool m_running = false;
    bool m_keyringFailureShown = false;
    QString m_shownFor; // the list file whose last sync the status bar shows
};
