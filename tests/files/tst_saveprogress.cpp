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
    void writingBytesReportsUpToAll();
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
    // Pieces of a few rows each.
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < 200; ++r) {
        for (int f = 0; f < 3; ++f)
            builder.append(QString(50, QChar(u'张' + f)));
        rows.push_back(builder.take());
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingSink sink;
    ProgressSink *previous = setProgressSink(&sink);
    ContactWriteOptions options;
    options.pieceUnits = 1024;
    writeCsvFile(dir.filePath(QStringLiteral("list.csv")), rows, 3, options);
    setProgressSink(previous);

    QVERIFY2(sink.reports.size() >= 20, qPrintable(QString::number(sink.reports.size())));
    const qint64 total = sink.reports.last().second;
    QCOMPARE(sink.reports.last().first, total);
    for (qsizetype i = 0; i < sink.reports.size(); ++i) {
        QCOMPARE(sink.reports[i].second, total);
        QCOMPARE(sink.reports[i].first, i + 1);
    }
}

// Files in other formats (exports) are written as bytes made beforehand.
void tst_SaveProgress::writingBytesReportsUpToAll()
{
    const QByteArray bytes(20 << 20, 'x');
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingSink sink;
    ProgressSink *previous = setProgressSink(&sink);
    writeFileBytes(dir.filePath(QStringLiteral("list.vcf")), bytes);
    setProgressSink(previous);

    QVERIFY2(sink.reports.size() >= 2, qPrintable(QString::number(sink.reports.size())));
    for (qsizetype i = 0; i < sink.reports.size(); ++i) {
        QCOMPARE(sink.reports[i].second, bytes.size());
        QVERIFY(i == 0 || sink.reports[i].first > sink.reports[i - 1].first);
    }
    QCOMPARE(sink.reports.last().first, bytes.size());
}

QTEST_APPLESS_MAIN(tst_SaveProgress)
#include "tst_saveprogress.moc"
