#include "MainWindowFixture.h"

#include "app/SessionEnd.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kSaveQuestion = QStringLiteral("是否保存所做的修改？");

} // namespace

// The desktop session ending with the window open.
class tst_SessionEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_fx.startOnTwoContacts()); }

    // The session's end asks the closing question when it may; a cancel or
    // an incomplete save keeps the session.
    void sessionEnd_data()
    {
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("mayEnd");
        QTest::addColumn<int>("questions");
        QTest::newRow("no interaction allowed: nothing asked") << false << QList<int>{} << QString() << true << 0;
        QTest::newRow("No ends the session") << true << QList<int>{MsgBoxResult::No} << QString() << true << 1;
        QTest::newRow("Cancel keeps it") << true << QList<int>{MsgBoxResult::Cancel} << QString() << false << 1;
        QTest::newRow("Yes and saved ends it") << true << QList<int>{MsgBoxResult::Yes} << "end.csv" << true << 1;
        QTest::newRow("Yes, Save cancelled keeps it") << true << QList<int>{MsgBoxResult::Yes} << QString() << false << 1;
        QTest::newRow("Yes, save failed keeps it") << true << QList<int>{MsgBoxResult::Yes} << "folder.csv" << false << 2;
    }

    void sessionEnd()
    {
        QFETCH(bool, interaction);
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveAs);
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(QDir().mkpath(m_fx.filePath(QStringLiteral("folder.csv"))));
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers = answers;
        rt.dialogAnswers << FileDialogAnswer{saveAs.isEmpty() ? QString() : m_fx.filePath(saveAs), 1};
        const bool mayEnd = m_fx.form().sessionEnd->querySessionEnd(interaction);
        QTEST(mayEnd, "mayEnd");
        QTEST(int(rt.boxes.size()), "questions");
        if (!rt.boxes.isEmpty())
            QCOMPARE(rt.boxes[0].prompt, kSaveQuestion);
        // A session that may end closes the window without asking again.
        if (mayEnd && interaction) {
            m_fx.form().close();
            QVERIFY(!m_fx.form().isVisible());
            QCOMPARE(int(rt.boxes.size()), 1);
        }
    }

    // When the session goes on after all, the user's next key makes the next
    // close ask again.
    void sessionGoesOn()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ScriptedRuntime &rt = m_fx.runtime();
        rt.answers << MsgBoxResult::No;
        QVERIFY(m_fx.form().sessionEnd->querySessionEnd(true));
        QTest::keyClick(&m_fx.grid(), Qt::Key_Down);
        rt.answers << MsgBoxResult::Cancel;
        m_fx.form().close();
        QVERIFY(m_fx.form().isVisible());
        QCOMPARE(int(rt.boxes.size()), 2);
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_SessionEnd)
#include "tst_sessionend.moc"
