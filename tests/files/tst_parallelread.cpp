#include "files/format/CsvFormat.h"
#include "files/format/ParallelRead.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <utility>

// The file read in pieces on several threads gives exactly the rows (and the
// completeness) of the whole file decoded and parsed in one go. The files are
// random byte soups of the characters that matter to the formats (quotes,
// commas, Tabs, CR, LF, spaces, multi-byte characters), some of them written
// by our own writers, and the pieces are a few bytes long, so that piece ends
// fall inside quoted fields, inside records and between CR and LF. The same
// bytes are read from a file on disk too, where the workers read their pieces
// themselves whenever the file's start settles its encoding.

namespace {

constexpr quint32 kFirstSeed = 20260101;
constexpr int kFiles = 400;

const QStringList kTokens = {
    QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral(","), QStringLiteral("\t"),
    QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral(" "),
    QStringLiteral("a"), QStringLiteral("Li Na"), QStringLiteral("张伟"), QStringLiteral("€"),
    QStringLiteral("\U0001F600"), QStringLiteral("007"),
};

QString randomSoup(QRandomGenerator &random)
{
    QString text;
    const int tokens = random.bounded(60);
    for (int i = 0; i < tokens; ++i)
        text += kTokens.at(random.bounded(int(kTokens.size())));
    return text;
}

std::vector<PackedRow> randomRows(QRandomGenerator &random, int fields)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    const int count = random.bounded(8);
    for (int r = 0; r < count; ++r) {
        for (int f = 0; f < fields; ++f) {
            QString cell;
            for (int k = random.bounded(4); k > 0; --k)
                cell += kTokens.at(random.bounded(int(kTokens.size())));
            builder.append(cell);
        }
        rows.push_back(builder.take());
    }
    return rows;
}

struct Case
{
    QByteArray bytes;
    FileKind kind;
    int fields;
    ContactReadOptions options;
};

Case randomCase(quint32 seed)
{
    QRandomGenerator random(seed);
    Case c;
    c.kind = random.bounded(2) ? FileKind::Csv : FileKind::Tab;
    c.fields = 1 + random.bounded(5);
    QString text;
    if (random.bounded(2)) {
        text = randomSoup(random);
    } else {
        const std::vector<PackedRow> rows = randomRows(random, c.fields);
        text = c.kind == FileKind::Csv ? writeCsv(rows, c.fields) : writeTab(rows, c.fields);
    }
    switch (random.bounded(5)) {
    case 0: c.bytes = "\xEF\xBB\xBF" + text.toUtf8(); break;
    case 1: c.bytes = text.toUtf8(); break;
    case 2: // valid UTF-8 at the start only: the encoding is settled late
        c.bytes = text.left(text.size() / 2).toUtf8() + encodeContactFile(text.mid(text.size() / 2));
        break;
    default: c.bytes = encodeContactFile(text); break;
    }
    c.options.pieceBytes = 1 + random.bounded(24);
    c.options.threads = 1 + random.bounded(4);
    return c;
}

ParsedRows readWhole(const QByteArray &bytes, FileKind kind, int fields)
{
    const QString text = decodeContactFile(bytes);
    return kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

const char *kindName(FileKind kind)
{
    return kind == FileKind::Csv ? "CSV" : "TAB";
}

} // namespace

class tst_ParallelRead : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void sameRowsAsWholeRead_data();
    void sameRowsAsWholeRead();
    void largeFileFromDisk();
    void fileChangedWhileRead_data();
    void fileChangedWhileRead();
    void progressReachesTheEnd();
    void missingFileFails();
};

void tst_ParallelRead::sameRowsAsWholeRead_data()
{
    QTest::addColumn<quint32>("seed");
    for (int i = 0; i < kFiles; ++i) {
        const quint32 seed = kFirstSeed + quint32(i);
        QTest::addRow("seed %u", seed) << seed;
    }
}

void tst_ParallelRead::sameRowsAsWholeRead()
{
    QFETCH(quint32, seed);
    Case c = randomCase(seed);
    const ParsedRows expected = readWhole(c.bytes, c.kind, c.fields);
    const QString path = m_dir.filePath(QStringLiteral("list"));
    QVERIFY(writeFile(path, c.bytes));
    QList<bool> reads; // whether each read of the file went by offsets
    c.options.planMade = [&reads](bool atOffsets) { reads.append(atOffsets); };
    const ParsedRows fromMemory = readContactBytes(c.bytes, c.kind, c.fields, c.options);
    QVERIFY(!reads.contains(true));
    reads.clear();
    const ParsedRows fromFile = readContactFile(path, c.kind, c.fields, c.options);
    for (const ParsedRows *actual : {&fromMemory, &fromFile}) {
        const QString difference = rowsDifference(actual->rows, expected.rows, c.fields);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("%1 from %2, %3 fields, pieces of %4 bytes: ")
                                    .arg(QLatin1String(kindName(c.kind)),
                                         QLatin1String(actual == &fromFile ? "file" : "memory"))
                                    .arg(c.fields)
                                    .arg(c.options.pieceBytes)
                            + difference));
        QCOMPARE(actual->complete, expected.complete);
    }
    // An unchanged file read by offsets is never read again from start to end.
    QVERIFY2(reads.isEmpty() || reads.first() == reads.last(), "read again from start to end");
}

// Many pieces from a real file, several in work at once, read by the threads
// at their offsets (the Chinese text at the start settles the encoding), and
// a TAB file whose first CR comes only after its first pieces, read so twice.
void tst_ParallelRead::largeFileFromDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator random(7);
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < 20'000; ++r) {
        for (int f = 0; f < 6; ++f) {
            QString cell = QStringLiteral("张%1").arg(random.bounded(100000));
            if (random.bounded(50) == 0)
                cell += QStringLiteral("\r\n第二行 \"引号\"");
            builder.append(cell);
        }
        rows.push_back(builder.take());
    }
    struct File
    {
        FileKind kind;
        QString text;
    };
    QString lfOnly;
    for (int r = 0; r < 30'000; ++r)
        lfOnly += QStringLiteral("行%1\t列\n").arg(r);
    lfOnly += QStringLiteral("末\r");
    const File files[] = {{FileKind::Csv, writeCsv(rows, 6)},
                          {FileKind::Tab, writeTab(rows, 6)},
                          {FileKind::Tab, lfOnly}};
    for (const File &file : files) {
        const QString path = dir.filePath(QStringLiteral("list"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = encodeContactFile(file.text);
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();
        const ParsedRows expected = file.kind == FileKind::Csv ? readCsv(file.text, 6)
                                                               : readTab(file.text, 6);
        ContactReadOptions options;
        options.pieceBytes = 4096;
        QList<bool> reads;
        options.planMade = [&reads](bool atOffsets) { reads.append(atOffsets); };
        const ParsedRows actual = readContactFile(path, file.kind, 6, options);
        const QString difference = rowsDifference(actual.rows, expected.rows, 6);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(actual.complete, expected.complete);
        QCOMPARE(reads, file.text == lfOnly ? QList<bool>({true, true}) : QList<bool>({true}));
    }
}

// A file changed between the start that settled its encoding and the reading
// of its pieces, or after the first piece was joined, reads as it is after the
// change: the change is seen (a piece cut short, another size or time when the
// pieces are done) and the file read again from start to end. A file replaced
// by another keeps its content for the reader that opened it, whether or not
// the reader saw the old one's link go (a time that may show as no change).
void tst_ParallelRead::fileChangedWhileRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("afterFirstPiece");
    QTest::addColumn<bool>("readAgain");
    for (const bool afterFirstPiece : {false, true}) {
        const char *when = afterFirstPiece ? "after the first piece" : "before the pieces";
        QTest::addRow("truncated %s", when) << QStringLiteral("truncate") << afterFirstPiece << true;
        QTest::addRow("emptied %s", when) << QStringLiteral("empty") << afterFirstPiece << true;
        QTest::addRow("grown %s", when) << QStringLiteral("grow") << afterFirstPiece << true;
        QTest::addRow("written in place %s", when) << QStringLiteral("rewrite") << afterFirstPiece << true;
        QTest::addRow("replaced %s", when) << QStringLiteral("replace") << afterFirstPiece << false;
    }
}

namespace {

// Runs `act` at the first progress report.
struct FirstReportSink : ProgressSink
{
    std::function<void()> act;

    void setProgress(qint64, qint64) override
    {
        if (act)
            std::exchange(act, nullptr)();
    }
};

} // namespace

void tst_ParallelRead::fileChangedWhileRead()
{
    QFETCH(QString, change);
    QFETCH(bool, afterFirstPiece);
    QFETCH(bool, readAgain);
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < 3000; ++r) {
        builder.append(QStringLiteral("张%1").arg(r));
        builder.append(r % 7 ? QStringLiteral("北京") : QStringLiteral("第一行\r\n第二行 \"引号\""));
        rows.push_back(builder.take());
    }
    const QByteArray before = encodeContactFile(writeCsv(rows, 2));
    QByteArray after = before;
    if (change == QLatin1String("truncate"))
        after.truncate(before.size() / 3 + 5); // inside a character, a cell and a record
    else if (change == QLatin1String("empty"))
        after.clear();
    else if (change == QLatin1String("grow"))
        after += encodeContactFile(QStringLiteral("\"新\",\"行\"\r\n").repeated(500));
    else if (change == QLatin1String("rewrite") || change == QLatin1String("replace"))
        after = encodeContactFile(writeCsv(rows, 2).replace(QStringLiteral("北京"), QStringLiteral("上海"))); // same size
    QVERIFY(after != before);

    const QString path = m_dir.filePath(QStringLiteral("changing.csv"));
    QVERIFY(writeFile(path, before));
    {
        // Written an hour ago: a write in place now shows another time.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    const auto changeFile = [&] {
        if (change == QLatin1String("truncate") || change == QLatin1String("empty")) {
            QVERIFY(QFile::resize(path, after.size()));
        } else if (change == QLatin1String("replace")) {
            const QString other = m_dir.filePath(QStringLiteral("other.csv"));
            QVERIFY(writeFile(other, after));
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(change == QLatin1String("grow") ? before.size() : 0));
            const QByteArray bytes = change == QLatin1String("grow") ? after.mid(before.size()) : after;
            QCOMPARE(file.write(bytes), bytes.size());
        }
    };

    ContactReadOptions options;
    options.pieceBytes = 2048;
    options.threads = 4;
    QList<bool> reads;
    FirstReportSink sink;
    options.planMade = [&](bool atOffsets) {
        if (reads.isEmpty() && !afterFirstPiece)
            changeFile();
        reads.append(atOffsets);
    };
    if (afterFirstPiece)
        sink.act = changeFile;
    ProgressSink *previous = setProgressSink(&sink);
    const ParsedRows actual = readContactFile(path, FileKind::Csv, 2, options);
    setProgressSink(previous);

    const ParsedRows expected = readWhole(change == QLatin1String("replace") ? before : after, FileKind::Csv, 2);
    const QString difference = rowsDifference(actual.rows, expected.rows, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(actual.complete, expected.complete);
    if (readAgain || reads.size() == 2)
        QCOMPARE(reads, (QList<bool>{true, false}));
    else
        QCOMPARE(reads, QList<bool>{true});
}

namespace {

// Every report, checked as it comes: never backwards, always of the file.
struct RecordingSink : ProgressSink
{
    qint64 expectedTotal = 0;
    qint64 lastDone = 0;
    int reports = 0;
    bool rising = true;

    void setProgress(qint64 done, qint64 total) override
    {
        rising = rising && done >= lastDone && total == expectedTotal;
        lastDone = done;
        ++reports;
    }
};

} // namespace

void tst_ParallelRead::progressReachesTheEnd()
{
    const QByteArray bytes = encodeContactFile(QStringLiteral("\"张\",\"b\"\r\n").repeated(1000));
    const QString path = m_dir.filePath(QStringLiteral("progress.csv"));
    QVERIFY(writeFile(path, bytes));
    ContactReadOptions options;
    options.pieceBytes = 100;
    for (const bool fromFile : {false, true}) {
        RecordingSink sink;
        sink.expectedTotal = bytes.size();
        ProgressSink *previous = setProgressSink(&sink);
        const ParsedRows rows = fromFile ? readContactFile(path, FileKind::Csv, 2, options)
                                         : readContactBytes(bytes, FileKind::Csv, 2, options);
        setProgressSink(previous);
        QCOMPARE(rows.rows.size(), size_t(1000));
        QVERIFY(sink.reports > 10);
        QVERIFY(sink.rising);
        QCOMPARE(sink.lastDone, bytes.size());
    }
}

void tst_ParallelRead::missingFileFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(ProgramError,
                             readContactFile(dir.filePath(QStringLiteral("none.csv")),
                                             FileKind::Csv, 3));
}

QTEST_APPLESS_MAIN(tst_ParallelRead)
#include "tst_parallelread.moc"
