#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "editing/ListHistory.h"
#include "files/format/ContactFields.h"
#include "platform/core/AllocationPoints.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

constexpr int kRecords = 3000;

// A record with enough text that the rows fill several blocks.
QStringList record(int i)
{
    return {QStringLiteral("姓%1").arg(i), QStringLiteral("名字%1").arg(i), QStringLiteral("北京市朝阳区某街道%1号").arg(i),
            QStringLiteral("0139%1").arg(i, 8, 10, QLatin1Char('0'))};
}

QByteArray csvList()
{
    QByteArray bytes;
    // A record of the list holds every field of a contact.
    for (int i = 0; i < kRecords; ++i) {
        QStringList fields = record(i);
        while (fields.size() < ContactField::Count)
            fields << QString();
        bytes += fields.join(u',').toUtf8() + "\r\n";
    }
    return bytes;
}

QByteArray vCards()
{
    QByteArray bytes;
    for (int i = 0; i < kRecords / 4; ++i) {
        const QStringList r = record(i);
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + r[0].toUtf8() + ";" + r[1].toUtf8() + ";;;\r\nADR:;;"
            + r[2].toUtf8() + ";;;;\r\nTEL;TYPE=CELL:" + r[3].toUtf8() + "\r\nEND:VCARD\r\n";
    }
    return bytes;
}

QString clipboardBlock()
{
    QString text;
    for (int i = 0; i < kRecords / 2; ++i)
        text += record(i).join(u'\t') + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Memory running out at any allocation of row storage or of a reader's
// buffers fails the command with its own message and leaves the list as it
// was: every allocation along a read, an import and a paste is made to fail
// in turn. A run whose chosen allocation never comes (their number varies a
// little with the threads) completes instead.
class tst_AllocationFaults : public QObject
{
    Q_OBJECT

    struct ListState
    {
        int rows = 0;
        QList<QStringList> contacts;
        QStringList numbers;
        int undoSteps = 0;
        QString caption;
        bool operator==(const ListState &) const = default;
    };

    ListState state()
    {
        ListState s;
        s.rows = m_fx.grid().Rows();
        for (int r = 1; r < s.rows; ++r)
            s.contacts << m_fx.contact(r);
        s.numbers = m_fx.numbers();
        s.undoSteps = m_fx.form().history->stepCount();
        s.caption = m_fx.form().Caption();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_list = m_dir.filePath(QStringLiteral("list.csv"));
        writeFile(m_list, csvList());
        m_cards = m_dir.filePath(QStringLiteral("cards.vcf"));
        writeFile(m_cards, vCards());
        m_fx.start();
    }

    void cleanup() { stopCountingAllocationsForTesting(); }

    void everyAllocationFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure"); // the message's start
        QTest::addColumn<int>("rowsAfter");   // when it completes
        QTest::newRow("Open") << "open" << "文件打开错误！" << kRecords + 1;
        QTest::newRow("Import of vCards") << "import" << "导入失败：" << 3 + kRecords / 4;
        QTest::newRow("Paste of many rows") << "paste" << "内存不足" << 1 + kRecords / 2;
    }

    void everyAllocationFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(int, rowsAfter);
        QApplication::setQuitOnLastWindowClosed(false);
        ScriptedRuntime &rt = m_fx.runtime();
        const auto run = [&] {
            m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
            m_fx.form().history->reset();
            if (command == u"open") {
                m_fx.form().OpenFileName = m_list;
                rt.answers << MsgBoxResult::No; // the edits before go
                m_fx.form().mnOpen_Click();
            } else if (command == u"import") {
                rt.dialogAnswers << FileDialogAnswer{m_cards, 1};
                m_fx.form().mnImport->trigger();
            } else {
                QGuiApplication::clipboard()->setText(clipboardBlock());
                m_fx.form().mnPaste->trigger();
            }
        };

        // How many allocations the command makes when none fails.
        countAllocationsForTesting(0);
        run();
        const qint64 allocations = allocationsCountedForTesting();
        stopCountingAllocationsForTesting();
        // Open asks first whether to save the edits before.
        const int questions = command == u"open" ? 1 : 0;
        QVERIFY2(rt.boxes.size() == questions, qPrintable(rt.boxes.value(questions).prompt));
        QCOMPARE(m_fx.grid().Rows(), rowsAfter);
        QVERIFY(allocations >= 4);

        int failed = 0;
        for (qint64 n = 1; n <= allocations; ++n) {
            m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
            m_fx.form().history->reset();
            const ListState before = state();
            rt.dialogAnswers.clear();
            if (command == u"open") {
                m_fx.form().OpenFileName = m_list;
                rt.answers << MsgBoxResult::No;
            } else if (command == u"import") {
                rt.dialogAnswers << FileDialogAnswer{m_cards, 1};
            } else {
                QGuiApplication::clipboard()->setText(clipboardBlock());
            }
            countAllocationsForTesting(n);
            if (command == u"open")
                m_fx.form().mnOpen_Click();
            else if (command == u"import")
                m_fx.form().mnImport->trigger();
            else
                m_fx.form().mnPaste->trigger();
            const bool reached = allocationsCountedForTesting() >= n;
            stopCountingAllocationsForTesting();
            const QString where = QStringLiteral("allocation %1 of %2").arg(n).arg(allocations);
            if (!reached) {
                QVERIFY2(rt.boxes.size() == questions, qPrintable(where));
                QCOMPARE(m_fx.grid().Rows(), rowsAfter);
                continue;
            }
            ++failed;
            QVERIFY2(rt.boxes.size() == questions + 1, qPrintable(where));
            const QString prompt = rt.boxes.last().prompt;
            // An import that has read its file and then runs out of memory
            // while its rows join the list says only that.
            QVERIFY2(prompt.startsWith(failure) || (command == u"import" && prompt == QStringLiteral("内存不足")),
                     qPrintable(where + QStringLiteral(": ") + prompt));
            QVERIFY2(!prompt.contains(QLatin1String("bad_alloc")), qPrintable(where));
            if (command == u"import")
                QVERIFY2(prompt.contains(QStringLiteral("内存不足")), qPrintable(where + QStringLiteral(": ") + prompt));
            QCOMPARE(rt.MousePointer(), 0);
            QVERIFY2(state() == before, qPrintable(where));
            QCOMPARE(m_fx.grid().Row(), 1);
            QCOMPARE(m_fx.grid().Col(), 1);
        }
        QVERIFY(failed > 0);
        if (command == u"open")
            m_fx.form().OpenFileName.clear();
    }

private:
    QTemporaryDir m_dir;
    QString m_list;
    QString m_cards;
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_AllocationFaults)
#include "tst_allocationfaults.moc"
