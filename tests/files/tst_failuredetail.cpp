#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "files/FileFaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <new>

// Every failure box of Open and Save keeps its short text and carries the
// file's path and the reason as its detailed text.
class tst_FailureDetail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_fx.startInNewFolder({{QStringLiteral("张"), QStringLiteral("伟")}})); }

    void cleanup() { setFileStepHook({}); }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");      // in the scratch folder
        QTest::addColumn<QByteArray>("bytes");  // written there first, unless null
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("reason");    // a part of the last box's detail

        const QStringList unsupported{QStringLiteral("不支持的文件格式！"), QStringLiteral("文件打开错误！")};
        const QStringList missing{QStringLiteral("文件不存在！"), QStringLiteral("文件打开错误！")};
        const QStringList openError{QStringLiteral("文件打开错误！")};
        QTest::newRow("a name of no kind") << "list.txt" << QByteArray("x") << false << unsupported << ".csv 或 .tab";
        QTest::newRow("a missing file") << "gone.csv" << QByteArray() << false << missing << "没有这个文件";
        QTest::newRow("a record cut short") << "cut.csv" << QByteArray("\"a\",\"b") << false << openError
                                            << "inside a record";
        QTest::newRow("memory runs out") << "ok.csv" << QByteArray("\"a\"\r\n") << true << openError << "内存不足";
    }

    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, outOfMemory);
        QFETCH(QStringList, prompts);
        QFETCH(QString, reason);
        const QString path = m_fx.filePath(name);
        if (!bytes.isNull())
            writeFile(path, bytes);
        if (outOfMemory)
            setFileStepHook([](FileStep step) {
                if (step == FileStep::Read)
                    throw std::bad_alloc();
            });
        m_fx.runtime().answers << MsgBoxResult::No; // do not save the list first
        m_fx.form().OpenFileName = path;
        m_fx.form().mnOpen_Click();

        QStringList shown;
        for (const auto &box : m_fx.runtime().boxes)
            shown << box.prompt;
        shown.removeFirst(); // the save question
        // An offer to import the file may follow the failure; it is not one.
        QCOMPARE(shown.mid(0, prompts.size()), prompts);
        for (qsizetype i = 1; i <= prompts.size(); ++i) {
            const QString detail = m_fx.runtime().boxes[i].detail;
            QVERIFY2(detail.startsWith(QDir::toNativeSeparators(path) + u'\n'), qPrintable(detail));
        }
        const QString detail = m_fx.runtime().boxes.value(prompts.size()).detail;
        QVERIFY2(detail.contains(reason), qPrintable(detail));
        // The question before has no detail of its own.
        QVERIFY(m_fx.runtime().boxes.first().detail.isEmpty());
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<bool>("hasReason");
        QTest::newRow("a folder of that name") << "folder.csv" << false << true;
        QTest::newRow("a folder that does not exist") << "no/such/list.csv" << false << true;
        QTest::newRow("memory runs out") << "ok.tab" << true << true;
    }

    void saveFailures()
    {
        QFETCH(QString, name);
        QFETCH(bool, outOfMemory);
        QFETCH(bool, hasReason);
        const QString path = m_fx.filePath(name);
        if (name == QLatin1String("folder.csv"))
            QVERIFY(QDir().mkpath(path));
        if (outOfMemory)
            setFileStepHook([](FileStep step) {
                if (step == FileStep::Write)
                    throw std::bad_alloc();
            });
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        const auto &box = m_fx.runtime().boxes[0];
        QCOMPARE(box.prompt, QStringLiteral("保存文件错误！"));
        const QStringList lines = box.detail.split(u'\n');
        QCOMPARE(lines.value(0), QDir::toNativeSeparators(path));
        QCOMPARE(lines.size() > 1 && !lines[1].isEmpty(), hasReason);
        if (outOfMemory)
            QCOMPARE(lines.value(1), QStringLiteral("内存不足"));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_FailureDetail)
#include "tst_failuredetail.moc"
