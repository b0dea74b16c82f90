#include "files/ImportJob.h"

#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/core/Parallel.h"
#include "platform/core/Progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace {

// A step that ends this soon is simply waited for, the event loop never
// turned: too short for anyone to see, and nothing else runs meanwhile.
constexpr std::chrono::milliseconds kQuietWait(50);
// How often the event loop looks whether the worker is done, and shows the
// progress it reported. The worker posts no event: it has nothing to say but
// that it is done, and an event made on one thread and read on another is
// a hand-over the thread checker cannot follow through Qt.
constexpr int kTickMs = 10;
constexpr int kWholeProgress = 10'000;

// Thrown on the worker, at a report of progress, once the step has been
// cancelled: the readers let it through as they let memory running out.
struct StepCancelled
{
};

} // namespace

// What the interface thread and the worker share of one step.
struct ImportJob::Shared
{
    std::function<void()> work; // the worker's only, once handed over

    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;       // under lock
    std::exception_ptr failure;  // set before finished

    std::atomic<bool> cancelled{false};
    std::atomic<int> progress{-1}; // of kWholeProgress; -1 before the first report

    QEventLoop *loop = nullptr; // the interface thread's only

    bool hasFinished()
    {
        const std::lock_guard held(lock);
        return finished;
    }
};

namespace {

// The worker's progress sink for the time of the step: what the readers
// report goes to the interface thread through the shared counter, and a
// cancel stops them there.
class WorkerProgress : public ProgressSink
{
public:
    WorkerProgress(std::atomic<int> &progress, const std::atomic<bool> &cancelled)
        : m_progress(progress), m_cancelled(cancelled), m_previous(setProgressSink(this))
    {}
    ~WorkerProgress() override { setProgressSink(m_previous); }
    WorkerProgress(const WorkerProgress &) = delete;
    WorkerProgress &operator=(const WorkerProgress &) = delete;

    void setProgress(qint64 done, qint64 total) override
    {
        if (m_cancelled.load(std::memory_order_relaxed))
            throw StepCancelled();
        if (total > 0)
            m_progress.store(int(qBound<qint64>(0, done, total) * kWholeProgress / total), std::memory_order_relaxed);
    }

private:
    std::atomic<int> &m_progress;
    const std::atomic<bool> &m_cancelled;
    ProgressSink *const m_previous;
};

} // namespace

// While a step is waited for, the window's input goes nowhere but to the
// 取消 button, and Esc cancels: no command, edit or drop can change the list
// under the import, and the window cannot be closed from under it. Painting,
// timers and the worker's wake-up go on.
class ImportJob::InputFence : public QObject
{
public:
    InputFence(QWidget *window, QWidget *cancelButton, std::function<void()> cancel)
        : m_window(window), m_cancelButton(cancelButton), m_cancel(std::move(cancel))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputFence() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The platform's windows pass input on to their widgets, where it is
        // judged.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return watched != m_cancelButton;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_cancel();
            return true;
        case QEvent::ShortcutOverride:
            // Taken as the widget's own key, so that no shortcut fires; the
            // key itself then comes here as a KeyPress.
            event->accept();
            return true;
        case QEvent::Close:
            // The window stays; a tooltip or the like may still close.
            if (watched != m_window)
                return false;
            event->ignore();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *const m_window;
    QWidget *const m_cancelButton;
    const std::function<void()> m_cancel;
};

ImportJob::ImportJob(QWidget &window, StatusBarControl &statusBar, Runtime &runtime)
    : QObject(&window), m_window(window), m_statusBar(statusBar), m_runtime(runtime)
{
}

ImportJob::~ImportJob()
{
    cancel();
}

QString ImportJob::runningText()
{
    return QStringLiteral("正在导入…  按 Esc 键取消");
}

void ImportJob::cancel()
{
    if (!m_running)
        return;
    m_running->cancelled = true;
    if (m_running->loop)
        m_running->loop->quit();
}

QPushButton &ImportJob::cancelButton()
{
    if (!m_cancel) {
        m_cancel = new QPushButton(QStringLiteral("取消"), &m_statusBar);
        m_cancel->setObjectName(QStringLiteral("ImportCancel"));
        // The grid keeps the focus, so Esc keeps reaching the fence.
        m_cancel->setFocusPolicy(Qt::NoFocus);
        m_cancel->setMaximumHeight(18);
        m_cancel->hide();
        m_statusBar.addBesideProgress(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, &ImportJob::cancel);
    }
    return *m_cancel;
}

bool ImportJob::runOnWorker(std::function<void()> work)
{
    auto shared = std::make_shared<Shared>();
    shared->work = [hook = m_beforeWork, work = std::move(work)] {
        if (hook)
            hook();
        work();
    };
    ProgressScope progress(m_statusBar, m_runtime);
    // However this frame is left, a worker still on the step stops at its
    // next report.
    auto stopWorker = qScopeGuard([&shared] { shared->cancelled = true; });
    // This thread only waits meanwhile: a worker works in its place, so the
    // parse keeps every processor it had on this thread (with one processor,
    // the only one).
    const ThreadLoan loan;
    runDetached([shared] {
        std::exception_ptr failure;
        {
            const WorkerProgress sink(shared->progress, shared->cancelled);
            try {
                shared->work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // What the step read and, after a cancel, what it made go here, on
        // the worker.
        shared->work = nullptr;
        const std::lock_guard held(shared->lock);
        shared->failure = failure;
        shared->finished = true;
        shared->ended.notify_all();
    });
    bool finished = false;
    {
        std::unique_lock held(shared->lock);
        finished = shared->ended.wait_for(held, kQuietWait, [&] { return shared->finished; });
    }
    if (!finished)
        waitInEventLoop(shared, progress);
    if (shared->cancelled)
        return false;
    stopWorker.dismiss();
    std::exception_ptr failure;
    {
        // Taken, not shared: the exception goes where it is caught, never
        // with the worker's last hold on the step.
        const std::lock_guard held(shared->lock);
        failure = std::move(shared->failure);
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

// The interface thread's events run while the worker works: the window
// paints, the progress moves, and the fence lets only the cancel through.
void ImportJob::waitInEventLoop(const std::shared_ptr<Shared> &shared, ProgressScope &progress)
{
    QEventLoop loop;
    QPushButton &cancel = cancelButton();
    const QString textBefore = m_statusBar.SimpleText();
    bool shown = false;
    QTimer ticks;
    ticks.setInterval(kTickMs);
    connect(&ticks, &QTimer::timeout, &loop, [&] {
        if (shared->hasFinished()) {
            loop.quit();
            return;
        }
        // A step that reports nothing still shows that it runs, and how to
        // stop it.
        progress.setProgress(std::max(shared->progress.load(std::memory_order_relaxed), 0), kWholeProgress);
        if (!shown && m_statusBar.isProgressShown()) {
            shown = true;
            m_statusBar.setSimpleText(runningText());
            cancel.show();
        }
    });
    const std::shared_ptr<Shared> outer = std::exchange(m_running, shared);
    shared->loop = &loop;
    const auto done = qScopeGuard([&] {
        shared->loop = nullptr;
        m_running = outer;
        cancel.hide();
        if (shown)
            m_statusBar.setSimpleText(textBefore);
    });
    const InputFence fence(&m_window, &cancel, [this] { this->cancel(); });
    ticks.start();
    loop.exec();
}
