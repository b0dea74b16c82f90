#include "ScriptedRuntime.h"

#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/core/ProgramError.h"

#include <QProgressBar>
#include <QTest>
#include <QWidget>

#include <thread>

// A long command's progress as the user sees it: the wait cursor for the
// whole command, the status bar's progress bar once the work has run a
// moment, and everything as it was once the command ends, even by an error.
class tst_ProgressScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void barFollowsReports();
    void quickWorkShowsNoBar();
    void errorPutsEverythingBack();
    void nestedScopesRestoreTheOuterSink();
    void reportsFromWorkerThreadsGoNowhere();

private:
    std::unique_ptr<QWidget> m_window;
    StatusBarControl *m_statusBar = nullptr;
    ScriptedRuntime m_runtime;
};

void tst_ProgressScope::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 40);
    m_statusBar = new StatusBarControl(m_window.get(), TwipScale{15, 15});
    m_statusBar->setGeometry(0, 0, 600, 24);
    m_window->show();
    m_runtime.mousePointerHistory.clear();
}

void tst_ProgressScope::cleanup()
{
    m_window.reset();
    m_statusBar = nullptr;
}

void tst_ProgressScope::barFollowsReports()
{
    {
        const ProgressScope scope(*m_statusBar, m_runtime, 0);
        QCOMPARE(m_runtime.MousePointer(), int(MousePointerShape::Hourglass));
        QVERIFY(!m_statusBar->isProgressShown());
        reportProgress(25, 100);
        QVERIFY(m_statusBar->isProgressShown());
        QCOMPARE(m_statusBar->progressPercent(), 25);
        auto *bar = m_statusBar->findChild<QProgressBar *>(QStringLiteral("Progress"));
        QVERIFY(bar && bar->isVisible() && bar->width() > 0);
        reportProgress(3 * 1024, 4 * 1024);
        QCOMPARE(m_statusBar->progressPercent(), 75);
        reportProgress(200, 100); // never past the end
        QCOMPARE(m_statusBar->progressPercent(), 100);
    }
    QVERIFY(!m_statusBar->isProgressShown());
    QCOMPARE(m_runtime.MousePointer(), int(MousePointerShape::Default));
    QCOMPARE(m_runtime.mousePointerHistory,
             (QList<int>{MousePointerShape::Hourglass, MousePointerShape::Default}));
}

void tst_ProgressScope::quickWorkShowsNoBar()
{
    const ProgressScope scope(*m_statusBar, m_runtime, 60'000);
    reportProgress(50, 100);
    QVERIFY(!m_statusBar->isProgressShown());
}

void tst_ProgressScope::errorPutsEverythingBack()
{
    m_runtime.setMousePointer(MousePointerShape::Hourglass); // as Open sets it first
    try {
        const ProgressScope scope(*m_statusBar, m_runtime, 0);
        reportProgress(1, 2);
        QVERIFY(m_statusBar->isProgressShown());
        throw ProgramError(ProgramError::FileError);
    } catch (const ProgramError &) {
    }
    QVERIFY(!m_statusBar->isProgressShown());
    QCOMPARE(m_runtime.MousePointer(), int(MousePointerShape::Hourglass));
    reportProgress(1, 2); // no sink left behind
    QVERIFY(!m_statusBar->isProgressShown());
}

void tst_ProgressScope::nestedScopesRestoreTheOuterSink()
{
    const ProgressScope outer(*m_statusBar, m_runtime, 0);
    {
        StatusBarControl other(m_window.get(), TwipScale{15, 15});
        const ProgressScope inner(other, m_runtime, 0);
        reportProgress(1, 2);
        QVERIFY(other.isProgressShown());
        QVERIFY(!m_statusBar->isProgressShown());
    }
    reportProgress(1, 2);
    QVERIFY(m_statusBar->isProgressShown());
}

void tst_ProgressScope::reportsFromWorkerThreadsGoNowhere()
{
    const ProgressScope scope(*m_statusBar, m_runtime, 0);
    std::thread worker([] { reportProgress(1, 2); });
    worker.join();
    QVERIFY(!m_statusBar->isProgressShown());
    reportProgress(1, 2);
    QVERIFY(m_statusBar->isProgressShown());
}

QTEST_MAIN(tst_ProgressScope)
#include "tst_progressscope.moc"
