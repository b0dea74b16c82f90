#include "MainWindowFixture.h"

#include "files/TransferCommands.h"
#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"

#include <QEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the status bar's progress bar showed, in order: each value while it
// is shown, and -1 when it is hidden.
class BarRecord : public QObject
{
public:
    explicit BarRecord(QProgressBar *bar) : m_bar(bar)
    {
        bar->installEventFilter(this);
        connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
            if (!m_bar->isHidden() && value >= 0)
                shown << value;
        });
    }
    QList<int> shown;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && (shown.isEmpty() || shown.last() != m_bar->value()))
            shown << m_bar->value();
        else if (event->type() == QEvent::Hide)
            shown << -1;
        return false;
    }

private:
    QProgressBar *m_bar;
};

} // namespace

// An export shows its progress in the status bar as one bar for the whole
// command: it starts low while the file's text is made, only rises as the
// text is made and then written, ends full, and is gone once the export
// ends. The bar's delay is set to none, so that a small list shows every
// report without waiting for it.
class tst_ExportProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgressScope::setDefaultShowAfterMs(0);
        m_fx.start();
        QList<QStringList> rows;
        for (int i = 0; i < 9000; ++i)
            rows << QStringList{QStringLiteral("姓%1").arg(i), QStringLiteral("名"), QString(), QString(),
                                QStringLiteral("0571%1").arg(i, 8, 10, QLatin1Char('0'))};
        m_fx.setContacts(rows);
    }
    void cleanupTestCase() { ProgressScope::setDefaultShowAfterMs(ProgressScope::kShowAfterMs); }

    void barRisesOnceToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("vCard") << "list.vcf";
        QTest::newRow("CSV with a header row") << "list.csv";
        QTest::newRow("workbook") << "list.xlsx";
    }

    void barRisesOnceToTheEnd()
    {
        QFETCH(QString, name);
        auto *bar = m_fx.form().StatusBar->findChild<QProgressBar *>(QStringLiteral("Progress"));
        QVERIFY(bar);
        QVERIFY(bar->isHidden());
        BarRecord record(bar);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir.filePath(name), 1};
        m_fx.form().transfers->exportContacts();

        const QList<int> shown = record.shown;
        const QString all = [&] {
            QStringList texts;
            for (int value : shown)
                texts << QString::number(value);
            return texts.join(u' ');
        }();
        QVERIFY2(shown.size() >= 3, qPrintable(all));
        QCOMPARE(shown.last(), -1); // hidden once the export ended
        const QList<int> values = shown.first(shown.size() - 1);
        QVERIFY2(!values.contains(-1), qPrintable(all)); // one bar, never hidden halfway
        QVERIFY2(values.first() < 100, qPrintable(all)); // it shows before the end
        for (qsizetype i = 1; i < values.size(); ++i)
            QVERIFY2(values[i] > values[i - 1], qPrintable(all));
        QCOMPARE(values.last(), 100);
        QVERIFY(bar->isHidden());
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导出 9000 个联系人"));
    }

private:
    QTemporaryDir m_dir;
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_ExportProgress)
#include "tst_exportprogress.moc"
