#include "files/format/ContactTextWriters.h"
#include "ContactReads.h"
#include "files/format/CsvFormat.h"
#include "files/format/ParallelRead.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <thread>

#include <sys/stat.h>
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

// The whole file decoded and parsed in one go; a file whose lines end with
// CR LF and that ends with a lone CR was cut short between the two.
ParsedRows readWhole(const QByteArray &bytes, FileKind kind, int fields)
{
    const QString text = decodeContactFile(bytes);
    ParsedRows rows = kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
    if (bytes.endsWith('\r') && bytes.right(64 << 10).contains("\r\n"))
        rows.complete = false;
    return rows;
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
    void pipeIsReadAsItComes();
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
    const ParsedRows fromMemory = tryReadContactBytes(c.bytes, c.kind, c.fields, c.options);
    QVERIFY(!reads.contains(true));
    reads.clear();
    const ParsedRows fromFile = tryReadContactFile(path, c.kind, c.fields, c.options);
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
        const ParsedRows actual = tryReadContactFile(path, file.kind, 6, options);
        const QString difference = rowsDifference(actual.rows, expected.rows, 6);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(actual.complete, expected.complete);
        QCOMPARE(reads, file.text == lfOnly ? QList<bool>({true, true}) : QList<bool>({true}));
    }
}

// A file changed while it is read (written in place, truncated, emptied,
// grown) on every read path: GB18030 read where its bytes lie, UTF-8 (plain
// ASCII too) and UTF-16 taken into memory whole. A change in the first read is seen (a
// piece cut short, two cuts apart, another size or time at the end) and the
// file is read again, as it is then; a change in the second read too fails
// the read with the path in the error's detail. A file replaced by another
// keeps its content for the reader that opened it, whether or not the reader
// saw the old one's link go (a time that may show as no change). The read is
// paused halfway (or once its plan is made) while a helper thread changes the
// file, at other points for other piece sizes and thread counts.
void tst_ParallelRead::fileChangedWhileRead_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("everyRead");
    for (const char *encoding : {"gb18030", "utf-8", "ascii", "utf-16"}) {
        for (const char *change : {"truncate", "empty", "grow", "rewrite", "replace"}) {
            for (const bool everyRead : {false, true}) {
                if (everyRead && qstrcmp(change, "empty") == 0)
                    continue; // an empty file emptied again shows no change
                QTest::addRow("%s, %s, %s", encoding, change, everyRead ? "in every read" : "in the first read")
                        << QString::fromLatin1(encoding) << QString::fromLatin1(change) << everyRead;
            }
        }
    }
}

namespace {

QByteArray encodedAs(const QString &encoding, const QString &text)
{
    if (encoding == u"utf-16") {
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return bytes;
    }
    if (encoding == u"utf-8")
        return text.toUtf8();
    return encoding == u"ascii" ? text.toLatin1() : encodeContactFile(text);
}

} // namespace

void tst_ParallelRead::fileChangedWhileRead()
{
    QFETCH(QString, encoding);
    QFETCH(QString, change);
    QFETCH(bool, everyRead);
    const bool ascii = encoding == u"ascii";
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < 3000; ++r) {
        builder.append((ascii ? QStringLiteral("Zhang%1") : QStringLiteral("张%1")).arg(r));
        builder.append(r % 7 ? (ascii ? QStringLiteral("Beijing") : QStringLiteral("北京"))
                             : QStringLiteral("line one\r\nline two \"quoted\""));
        rows.push_back(builder.take());
    }
    const QString text = writeCsv(rows, 2);
    const QByteArray before = encodedAs(encoding, text);
    const QByteArray rewritten = encodedAs(
            encoding, QString(text).replace(ascii ? QStringLiteral("Beijing") : QStringLiteral("北京"),
                                            ascii ? QStringLiteral("Nanjing") : QStringLiteral("上海")));
    QCOMPARE(rewritten.size(), before.size());
    const QByteArray grownBy = encodedAs(encoding, QStringLiteral("\"new\",\"row\"\r\n").repeated(500)).sliced(
            encoding == u"utf-16" ? 2 : 0);
    const QString path = m_dir.filePath(QStringLiteral("changing.csv"));

    // The n-th change, made on a helper thread while the read waits; returns
    // the file's bytes after it.
    QByteArray content;
    const auto changeFile = [&](int n) {
        bool done = false;
        std::thread helper([&] {
            if (change == u"truncate") {
                content.truncate(before.size() / (n + 2) + 5); // inside a character, a cell and a record
                done = QFile::resize(path, content.size());
            } else if (change == u"empty") {
                content.clear();
                done = QFile::resize(path, 0);
            } else if (change == u"replace") {
                const QString other = m_dir.filePath(QStringLiteral("other.csv"));
                done = writeFile(other, n % 2 ? rewritten : before)
                    && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
            } else {
                QFile file(path);
                const bool grow = change == u"grow";
                const QByteArray bytes = grow ? grownBy : (n % 2 ? rewritten : before);
                done = file.open(QIODevice::ReadWrite) && file.seek(grow ? content.size() : 0)
                    && file.write(bytes) == bytes.size();
                content = grow ? content + bytes : bytes;
            }
        });
        helper.join();
        QVERIFY(done);
    };

    for (int round = 0; round < 8; ++round) {
        QVERIFY(writeFile(path, before));
        {
            // Written an hour ago: a write in place now shows another time.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        content = before;
        ContactReadOptions options;
        options.pieceBytes = 1024 + 997 * round;
        options.threads = 1 + round % 4;
        int reads = 0;
        int halfways = 0;
        int changes = 0;
        const int wanted = everyRead ? 2 : 1;
        // Early in some rounds (once the plan is made), halfway in the others.
        bool firstAtOffsets = false;
        options.planMade = [&](bool atOffsets) {
            if (reads == 0)
                firstAtOffsets = atOffsets;
            if (++reads > changes && changes < wanted && round % 3 == 0)
                changeFile(++changes);
        };
        options.halfway = [&] {
            if (++halfways > changes && changes < wanted && round % 3 != 0)
                changeFile(++changes);
        };

        const bool replaced = change == u"replace";
        QString failure;
        ParsedRows actual;
        try {
            actual = tryReadContactFile(path, FileKind::Csv, 2, options);
        } catch (const ProgramError &error) {
            QCOMPARE(error.code(), ProgramError::FileError);
            QVERIFY2(error.detail().contains(QDir::toNativeSeparators(path)), qPrintable(error.detail()));
            failure = error.message();
        }
        QCOMPARE(changes, everyRead ? 2 : 1);
        QCOMPARE(firstAtOffsets, encoding == u"gb18030"); // the path meant
        if (everyRead && !replaced) {
            QVERIFY2(!failure.isEmpty(), "a file that changed in every read was read");
            QCOMPARE(reads, 2);
            continue;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const ParsedRows expected = readWhole(replaced ? before : content, FileKind::Csv, 2);
        const QString difference = rowsDifference(actual.rows, expected.rows, 2);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + difference));
        QCOMPARE(actual.complete, expected.complete);
        QCOMPARE(reads, replaced ? reads : 2);
    }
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
        const ParsedRows rows = fromFile ? tryReadContactFile(path, FileKind::Csv, 2, options)
                                         : tryReadContactBytes(bytes, FileKind::Csv, 2, options);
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
                             tryReadContactFile(dir.filePath(QStringLiteral("none.csv")),
                                             FileKind::Csv, 3));
}

// A named pipe has no size and no offsets: its bytes are read as they come,
// then parsed as any file's.
void tst_ParallelRead::pipeIsReadAsItComes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe.csv"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray bytes = encodeContactFile(QStringLiteral("\"张\",\"伟\"\r\n").repeated(20000));
    std::thread writer([&] {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    });
    QList<bool> reads;
    ContactReadOptions options;
    options.planMade = [&reads](bool atOffsets) { reads.append(atOffsets); };
    const ParsedRows rows = tryReadContactFile(path, FileKind::Csv, 2, options);
    writer.join();
    const QString difference = rowsDifference(rows.rows, readWhole(bytes, FileKind::Csv, 2).rows, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(rows.complete);
    QCOMPARE(reads, QList<bool>{false});
}

QTEST_APPLESS_MAIN(tst_ParallelRead)
#include "tst_parallelread.moc"
