#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class ProgressScope;
class QPushButton;
class Runtime;
class StatusBarControl;
class QWidget;

// The reading and parsing of an import, run on a worker of the thread engine
// while the window goes on painting: a crafted or huge file never freezes
// it. The command that runs a step waits for it in a local event loop, so it
// stays one synchronous command for its caller, its list and its history.
//
// Meanwhile the window takes no input but the cancel: its clicks, keys,
// shortcuts, drops and close box go nowhere. The progress shows where Open,
// Save and Sort show theirs, in the status bar (ProgressScope), with a
// 取消 button beside the bar; Esc cancels too. A window of its own for the
// progress would be a second place for the same thing, and one more window to
// answer in every test.
//
// A cancelled step is left behind: the command returns at once, and the
// worker stops at its next report of progress (or runs to its end) and drops
// what it made there.
class ImportJob : public QObject
{
    Q_OBJECT

public:
    ImportJob(QWidget &window, StatusBarControl &statusBar, Runtime &runtime);
    ~ImportJob() override;

    // Runs `work` on a worker and returns what it returned, once it has;
    // an exception it threw (ProgramError, std::bad_alloc) is thrown here.
    // Empty when the user cancelled. `work` must own what it reads (copies,
    // shared pointers): after a cancel it outlives the caller's frame.
    template<typename Work>
    auto run(Work work) -> std::optional<std::invoke_result_t<Work &>>;

    // The step running now stops being waited for.
    void cancel();

    // Runs on the worker before each step's work: a test holds the step
    // there, or fails it.
    void setBeforeWorkForTesting(std::function<void()> hook) { m_beforeWork = std::move(hook); }

    // What the status bar says while a step runs long enough to show its
    // progress.
    static QString runningText();

private:
    struct Shared;
    class InputFence;

    // True when the work ended (well or with an exception, rethrown here),
    // false when cancelled.
    bool runOnWorker(std::function<void()> work);
    void waitInEventLoop(const std::shared_ptr<Shared> &shared, ProgressScope &progress);
    QPushButton &cancelButton();

    QWidget &m_window;
    StatusBarControl &m_statusBar;
    Runtime &m_runtime;
    QPushButton *m_cancel = nullptr;
    std::shared_ptr<Shared> m_running; // the step waited for now, if any
    std::function<void()> m_beforeWork;
};

template<typename Work>
auto ImportJob::run(Work work) -> std::optional<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    // Shared with the worker: after a cancel the worker's copy is the last,
    // and what the work made goes with it there.
    auto result = std::make_shared<std::optional<Result>>();
    if (!runOnWorker([result, work = std::move(work)]() mutable { result->emplace(work()); }))
        return std::nullopt;
    return std::move(*result);
}
