#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "editing/ListHistory.h"
#include "files/HeaderMappingDialog.h"
#include "files/ImportJob.h"
#include "files/TransferCommands.h"
#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferEncoding.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/core/Parallel.h"
#include "platform/core/Progress.h"
#include "platform/core/Processors.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

const QByteArray kCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nTEL;TYPE=CELL:013900139000\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:欧阳娜娜\r\nEMAIL:nana@example.cn\r\nEND:VCARD\r\n";
const QByteArray kHeaderCsv = "Name,Mobile Phone,Email\r\nLi Na,13900000000,li@example.cn\r\nZhang Wei,13800000000,\r\n";

// Holds the worker in a step until the test lets it go on; shared with the
// worker, which may still be held when a cancelled command has returned.
struct Gate
{
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> steps{0}; // the steps that have come to the gate

    void pass()
    {
        std::unique_lock held(lock);
        opened.wait(held, [this] { return open; });
    }
    void release()
    {
        const std::lock_guard held(lock);
        open = true;
        opened.notify_all();
    }
};

// How a step on the worker goes wrong.
enum class Fault { None, FileError, OutOfMemory };

// How the command is started: 导入 from the menu, or 打开 of another
// program's CSV file answered 是 at the offer to import it.
enum class Start { Import, OpenOffer };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Start)

// An import reads and parses its file on a worker: meanwhile the window's
// event loop runs (timers fire, the window paints, the progress shows with a
// 取消), the window takes no other input, a cancel leaves the list and its
// history as they were, and a failure on the worker says what it says when
// the parse fails on the interface thread.
class tst_ImportJob : public QObject
{
    Q_OBJECT

    struct ListState
    {
        QList<QStringList> contacts;
        int undoSteps = 0;
        QString caption;
        bool operator==(const ListState &) const = default;
    };

    ListState state()
    {
        ListState s;
        for (int r = 1; r < m_fx.grid().Rows(); ++r)
            s.contacts << m_fx.contact(r);
        s.undoSteps = m_fx.form().history->stepCount();
        s.caption = m_fx.form().Caption();
        return s;
    }

    // Holds the `holdAt`-th step (1: reading and parsing the file, 2: a
    // header-row CSV's records mapped) at the gate; `fault` then fails it.
    std::shared_ptr<Gate> holdStep(int holdAt, Fault fault = Fault::None)
    {
        auto gate = std::make_shared<Gate>();
        m_gates.push_back(gate);
        m_fx.form().transfers->importJob().setBeforeWorkForTesting([gate, holdAt, fault] {
            if (++gate->steps != holdAt)
                return;
            // As a reader reports how far it has got, from the worker.
            reportProgress(3, 4);
            gate->pass();
            if (fault == Fault::FileError)
                throw ProgramError(ProgramError::FileError, QStringLiteral("磁盘读到一半坏了"));
            if (fault == Fault::OutOfMemory)
                throw std::bad_alloc();
        });
        return gate;
    }

    QString writeImportFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        writeFile(path, bytes);
        return path;
    }

    void runCommand(Start start, const QString &path)
    {
        if (start == Start::Import) {
            m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
            m_fx.form().mnImport->trigger();
            return;
        }
        // Save the list? No. 文件打开错误！ Then 是 at the offer.
        m_fx.runtime().answers << MsgBoxResult::No << MsgBoxResult::Ok << MsgBoxResult::Yes;
        m_fx.form().OpenFileName = path;
        m_fx.form().mnOpen_Click();
    }

    QPushButton *cancelButton() { return m_fx.form().findChild<QPushButton *>(QStringLiteral("ImportCancel")); }

private Q_SLOTS:
    void initTestCase()
    {
#ifdef IMPORT_JOB_ONE_PROCESSOR
        // The engine starts no worker of its own: the import's wait lends
        // the window's thread to one.
        setUsableProcessorsForTesting(1);
#endif
        m_fx.start();
#ifdef IMPORT_JOB_ONE_PROCESSOR
        QCOMPARE(parallelThreads(), 1);
#endif
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
        m_fx.form().history->reset();
        m_fx.runtime().answers.clear();
        m_fx.form().transfers->importJob().setBeforeWorkForTesting({});
    }

    // A step held on the worker lets nobody wait: workers left behind by a
    // cancel go on, and finish, before the next test.
    void cleanup()
    {
        m_fx.form().transfers->importJob().setBeforeWorkForTesting({});
        for (const auto &gate : m_gates)
            gate->release();
        m_gates.clear();
        m_fx.settle();
    }

    void eventLoopRunsWhileTheWorkerParses_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("holdAt");
        QTest::newRow("vCard") << Start::Import << "cards.vcf" << kCards << 1;
        QTest::newRow("header CSV, read and guessed") << Start::Import << "book.csv" << kHeaderCsv << 1;
        QTest::newRow("header CSV, records mapped") << Start::Import << "book.csv" << kHeaderCsv << 2;
        QTest::newRow("offered by 打开") << Start::OpenOffer << "book.csv" << kHeaderCsv << 1;
    }

    void eventLoopRunsWhileTheWorkerParses()
    {
        QFETCH(Start, start);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, holdAt);
        const QString path = writeImportFile(name, bytes);

        // The same import, not held: what the list holds after it.
        runCommand(start, path);
        const ListState expected = state();
        const QString expectedStatus = m_fx.statusText();
        QVERIFY(expected.undoSteps >= 1);
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
        m_fx.form().history->reset();
        m_fx.runtime().answers.clear();

        const std::shared_ptr<Gate> gate = holdStep(holdAt);
        int ticks = 0;
        int paints = 0;
        QWidget *view = m_fx.grid().viewport();
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            view->update();
        });
        ticker.start(20);
        struct PaintCounter : QObject
        {
            int &count;
            explicit PaintCounter(int &c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        } paintCounter(paints);
        view->installEventFilter(&paintCounter);

        struct Seen
        {
            int ticks = -1;
            int paints = -1;
            bool commandRunning = false;
            bool progressShown = false;
            int percent = -1;
            bool cancelShown = false;
            QString status;
            int rows = 0;
        } seen;
        QTimer::singleShot(400, this, [&] {
            seen.ticks = ticks;
            seen.paints = paints;
            seen.commandRunning = m_fx.form().history->isCommandRunning();
            seen.progressShown = m_fx.form().StatusBar->isProgressShown();
            seen.percent = m_fx.form().StatusBar->progressPercent();
            seen.cancelShown = cancelButton() && cancelButton()->isVisible();
            seen.status = m_fx.statusText();
            seen.rows = m_fx.grid().Rows();
            gate->release();
        });
        runCommand(start, path);
        view->removeEventFilter(&paintCounter);

        QVERIFY2(seen.ticks >= 5, qPrintable(QString::number(seen.ticks)));
        QVERIFY2(seen.paints >= 3, qPrintable(QString::number(seen.paints)));
        QVERIFY(seen.commandRunning);
        QVERIFY(seen.progressShown);
        QCOMPARE(seen.percent, 75);
        QVERIFY(seen.cancelShown);
        QCOMPARE(seen.status, ImportJob::runningText());
        if (start == Start::Import)
            QCOMPARE(seen.rows, 3); // nothing in the list before the parse has ended
        QCOMPARE(gate->steps.load(), holdAt == 1 && name.endsWith(u".csv") ? 2 : holdAt);
        // Once done, as if it had never waited.
        QCOMPARE(state(), expected);
        QCOMPARE(m_fx.statusText(), expectedStatus);
        QVERIFY(!m_fx.form().StatusBar->isProgressShown());
        QVERIFY(!cancelButton()->isVisible());
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(!m_fx.form().history->isCommandRunning());
    }

    // Clicks, keys, shortcuts and the close box reach nothing while the
    // worker parses: the list takes the import alone, as one step.
    void inputGoesNowhereMeanwhile()
    {
        const QString path = writeImportFile(QStringLiteral("cards.vcf"), kCards);
        const std::shared_ptr<Gate> gate = holdStep(1);
        const int rowsBefore = m_fx.grid().Rows();
        bool closed = true;
        QTimer::singleShot(300, this, [&] {
            // As the platform delivers them: to the window, which passes
            // them on to its widgets.
            QWindow *window = m_fx.form().windowHandle();
            QTest::keyClick(window, Qt::Key_X); // would open the editor on 张
            QWidget *add = m_fx.form().Command1[frmMain::AddButton];
            QTest::mouseClick(window, Qt::LeftButton, {}, add->mapTo(&m_fx.form(), add->rect().center()));
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
            closed = m_fx.form().close(); // would ask whether to save
            // Commands that come by no input (a timer, a signal) meet the
            // import's command gate, though it was called directly.
            m_fx.form().mnPaste->trigger();
            Q_EMIT m_fx.grid().HeaderClick(1);
            gate->release();
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("贴"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QVERIFY(!closed);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(m_fx.form().isVisible());
        QVERIFY(!m_fx.editor().isVisible());
        QCOMPARE(m_fx.grid().Rows(), rowsBefore + 2);
        QCOMPARE(m_fx.contact(1), QStringList({"张", "伟"}));
        QCOMPARE(m_fx.form().history->stepCount(), 1);
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 2 个联系人"));
        m_fx.form().mnUndo->trigger();
        QCOMPARE(m_fx.grid().Rows(), rowsBefore);
    }

    void cancelLeavesTheListAsItWas_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("holdAt");
        QTest::addColumn<bool>("byEsc"); // else the 取消 button
        QTest::newRow("vCard, Esc") << Start::Import << "cards.vcf" << kCards << 1 << true;
        QTest::newRow("vCard, 取消") << Start::Import << "cards.vcf" << kCards << 1 << false;
        QTest::newRow("header CSV read, Esc") << Start::Import << "book.csv" << kHeaderCsv << 1 << true;
        QTest::newRow("header CSV mapped, 取消") << Start::Import << "book.csv" << kHeaderCsv << 2 << false;
        QTest::newRow("offered by 打开, 取消") << Start::OpenOffer << "book.csv" << kHeaderCsv << 1 << false;
    }

    void cancelLeavesTheListAsItWas()
    {
        QFETCH(Start, start);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, holdAt);
        QFETCH(bool, byEsc);
        const QString path = writeImportFile(name, bytes);
        const std::shared_ptr<Gate> gate = holdStep(holdAt);
        // 打开 has read the file as a broken list before it offers the import.
        ListState before;
        if (start == Start::Import)
            before = state();
        QTimer::singleShot(300, this, [&] {
            if (start == Start::OpenOffer)
                before = state();
            QWindow *window = m_fx.form().windowHandle();
            if (byEsc)
                QTest::keyClick(window, Qt::Key_Escape);
            else if (QPushButton *cancel = cancelButton())
                QTest::mouseClick(window, Qt::LeftButton, {}, cancel->mapTo(&m_fx.form(), cancel->rect().center()));
        });
        // Not cancelled in time: the test fails below instead of waiting.
        QTimer::singleShot(5000, this, [gate] { gate->release(); });
        runCommand(start, path);
        QCOMPARE(state(), before);
        QCOMPARE(m_fx.statusText(), QStringLiteral("导入已取消"));
        const int questions = start == Start::OpenOffer ? 3 : 0;
        QCOMPARE(m_fx.runtime().boxes.size(), questions);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(!m_fx.form().StatusBar->isProgressShown());
        QVERIFY(!cancelButton()->isVisible());
        QVERIFY(!m_fx.form().history->isCommandRunning());
        QVERIFY(!m_fx.form().history->canUndo() || start == Start::OpenOffer);
        // The worker let go afterwards changes nothing either.
        gate->release();
        QTest::qWait(100);
        QCOMPARE(state(), before);
        // And the next import runs.
        m_fx.form().transfers->importJob().setBeforeWorkForTesting({});
        runCommand(Start::Import, writeImportFile(QStringLiteral("again.vcf"), kCards));
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 2 个联系人"));
    }

    // Another encoding chosen in the mapping dialog reads the file again on
    // the worker too; a cancel keeps the reading the dialog shows.
    void encodingChosenInTheDialog_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("encodingAfter");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("read again") << false << "UTF-8" << "Zo\uFFFD";
        QTest::newRow("cancelled") << true << "Windows-1252" << "Zoë";
    }

    void encodingChosenInTheDialog()
    {
        QFETCH(bool, cancel);
        QStringEncoder western("windows-1252");
        const QString path = writeImportFile(QStringLiteral("western.csv"),
                                             western.encode(QStringLiteral("First Name,Company\r\nZoë,Café Nord\r\n")));
        // Step 1 reads the file, step 2 reads it again, step 3 maps it.
        const std::shared_ptr<Gate> gate = holdStep(2);
        int ticks = -1;
        QString encodingAfter;
        bool comboAgrees = false; // the dialog names the encoding of the reading it shows
        m_fx.form().transfers->setHeaderMappingChoice([&](HeaderCsvSource &source, std::vector<int> &mapping) {
            TransferCommands &transfers = *m_fx.form().transfers;
            HeaderMappingDialog dialog(source, mapping, &m_fx.form(),
                                       [&](HeaderCsvSource &s, TransferEncoding encoding, std::vector<int> &guessed) {
                                           return transfers.readAgain(s, encoding, guessed);
                                       });
            auto *encoding = dialog.findChild<QComboBox *>(QStringLiteral("encoding"));
            int count = 0;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, this, [&] { ++count; });
            ticker.start(20);
            QTimer::singleShot(300, this, [&] {
                ticks = count;
                if (cancel)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    gate->release();
            });
            encoding->setCurrentIndex(encoding->findData(int(TransferEncoding::Utf8)));
            encodingAfter = transferEncodingName(source.encoding());
            comboAgrees = encoding->currentData().toInt() == int(source.encoding());
            gate->release();
            mapping = dialog.mapping();
            return true;
        });
        runCommand(Start::Import, path);
        m_fx.form().transfers->setHeaderMappingChoice([](HeaderCsvSource &, std::vector<int> &) { return true; });
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QTEST(encodingAfter, "encodingAfter");
        QVERIFY(comboAgrees);
        QCOMPARE(gate->steps.load(), 3);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 1 个联系人"));
        QTEST(m_fx.contact(3).value(1), "firstName");
    }

    // A failure on the worker, at once or after the window has waited for
    // it, is the message a failed parse gives.
    void failureOnTheWorker_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("waitMs"); // before the worker goes on to fail
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file error at once") << Fault::FileError << 0 << "磁盘读到一半坏了";
        QTest::newRow("out of memory at once") << Fault::OutOfMemory << 0 << "内存不足";
        QTest::newRow("a file error after a while") << Fault::FileError << 300 << "磁盘读到一半坏了";
        QTest::newRow("out of memory after a while") << Fault::OutOfMemory << 300 << "内存不足";
    }

    void failureOnTheWorker()
    {
        QFETCH(Fault, fault);
        QFETCH(int, waitMs);
        QFETCH(QString, reason);
        const QString path = writeImportFile(QStringLiteral("cards.vcf"), kCards);
        const std::shared_ptr<Gate> gate = holdStep(1, fault);
        if (waitMs == 0)
            gate->release();
        else
            QTimer::singleShot(waitMs, this, [gate] { gate->release(); });
        const ListState before = state();
        const QString statusBefore = m_fx.statusText();
        runCommand(Start::Import, path);
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        const ScriptedRuntime::Box &box = m_fx.runtime().boxes.first();
        QCOMPARE(box.prompt, QStringLiteral("导入失败：") + QDir::toNativeSeparators(path) + u'\n' + reason);
        QCOMPARE(box.style, MsgBoxStyle::Critical);
        QCOMPARE(state(), before);
        QCOMPARE(m_fx.statusText(), statusBefore);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(!m_fx.form().StatusBar->isProgressShown());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::shared_ptr<Gate>> m_gates;
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_ImportJob)
#include "tst_importjob.moc"
