#include "ScriptedRuntime.h"

#include "platform/controls/CommonDialog.h"

#include <QTest>

// The file dialog control: what it asks the runtime and what it keeps of the
// answer.
class tst_CommonDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void show_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("answerName"); // empty: cancelled
        QTest::addColumn<int>("answerIndex");
        QTest::addColumn<int>("filterIndex"); // FilterIndex afterwards
        QTest::newRow("Open, chosen") << false << "/home/u/list.tab" << 2 << 2;
        QTest::newRow("Save, chosen") << true << "/home/u/新.csv" << 1 << 1;
        QTest::newRow("cancelled: the filter stays") << true << "" << 1 << 2;
    }

    void show()
    {
        QFETCH(bool, save);
        QFETCH(QString, answerName);
        QFETCH(int, answerIndex);
        ScriptedRuntime runtime;
        runtime.dialogAnswers << FileDialogAnswer{answerName, answerIndex};
        CommonDialog dialog(runtime);
        dialog.setFilter(QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab"));
        dialog.setFileName(QStringLiteral("/home/u/old.tab"));
        dialog.setFilterIndex(2);
        if (save)
            dialog.ShowSave();
        else
            dialog.ShowOpen();
        QCOMPARE(runtime.dialogs.size(), 1);
        const FileDialogRequest &request = runtime.dialogs[0];
        QCOMPARE(request.mode, save ? FileDialogRequest::Save : FileDialogRequest::Open);
        QCOMPARE(request.filter, dialog.Filter());
        QCOMPARE(request.fileName, QStringLiteral("/home/u/old.tab"));
        QCOMPARE(request.filterIndex, 2);
        QCOMPARE(dialog.FileName(), answerName);
        QTEST(dialog.FilterIndex(), "filterIndex");
    }
};

QTEST_MAIN(tst_CommonDialog)
#include "tst_commondialog.moc"
