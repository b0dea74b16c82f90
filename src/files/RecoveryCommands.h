#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AbandonedRecovery;
class FlexGrid;
class RecoveryStore;
class Runtime;

// What the window does for unsaved work: keeps its changes in a recovery
// store while it runs, offers the stores of windows that died at the next
// start, and writes the store out before the process ends on SIGTERM or
// SIGHUP (a logout, a closed terminal).
class RecoveryCommands : public QObject
{
    Q_OBJECT

public:
    RecoveryCommands(FlexGrid &grid, Runtime &runtime, const QString &folder, QObject *parent = nullptr);
    ~RecoveryCommands() override;

    // Asks about every store a window that no longer runs left, one after
    // the other: 恢复 puts the first list chosen into this window (and each
    // later one into a window of its own), 丢弃 removes it, 以后再说 keeps
    // it for the next start. True when this window now shows a recovered list.
    bool offerAbandoned();
    // Puts the list of the abandoned store `name` (a folder of the recovery
    // folder) into this window without asking: a window started to recover
    // it. True when it did.
    bool recover(const QString &name);

    // The list equals `listFile` now (opened, saved, new: empty).
    void listMatchesFile(const QString &listFile);
    // The list is now kept under another file, still unsaved.
    void listFileChanged(const QString &listFile);
    // Waits until every change made so far is on disk.
    void flush();

    RecoveryStore &store() { return *m_store; }
    // Keeps nothing any more, for a window whose changes need no keeping (a
    // benchmark's); the store goes.
    void stopKeeping();

    // Makes SIGTERM and SIGHUP write every store out before the process
    // ends with that signal. Once per process.
    static void flushOnTermination();

    // The question asked for an abandoned store.
    static QString question(const AbandonedRecovery &found);

Q_SIGNALS:
    // The grid shows a recovered list, unsaved, whose own file is `listFile`.
    void recovered(const QString &listFile);
    // A line for the status bar.
    void statusMessage(const QString &text);

private:
    bool takeInto(AbandonedRecovery &found);

    FlexGrid &m_grid;
    Runtime &m_runtime;
    QString m_folder;
    std::unique_ptr<RecoveryStore> m_store;
};
