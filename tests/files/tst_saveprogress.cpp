#include "files/format/ContactFile.h"
#include "platform/core/Progress.h"

#include <QTemporaryDir>
#include <QTest>

// A save of a list too large for one piece reports, on the calling thread,
// each piece written, up to all of them: the window's progress bar moves
// while a large list is saved.
class tst_SaveProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savingReportsEachPiece();
};

namespace {

struct RecordingSink : ProgressSink
{
    QList<QPair<qint64, qint64>> reports;
    void setProgress(qint64 done, qint64 total) override { reports.append({done, total}); }
};

} // namespace

void tst_SaveProgress::savingReportsEachPiece()
{
    // About three million units of text: a few pieces.
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < 20'000; ++r) {
        for (int f = 0; f < 3; ++f)
            builder.append(QString(50, QChar(u'张' + f)));
        rows.push_back(builder.take());
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingSink sink;
    ProgressSink *previous = setProgressSink(&sink);
    writeCsvFile(dir.filePath(QStringLiteral("list.csv")), rows, 3);
    setProgressSink(previous);

    QVERIFY2(sink.reports.size() >= 2, qPrintable(QString::number(sink.reports.size())));
    const qint64 total = sink.reports.last().second;
    QCOMPARE(sink.reports.last().first, total);
    for (qsizetype i = 0; i < sink.reports.size(); ++i) {
        QCOMPARE(sink.reports[i].second, total);
        QCOMPARE(sink.reports[i].first, i + 1);
    }
}

QTEST_APPLESS_MAIN(tst_SaveProgress)
#include "tst_saveprogress.moc"
