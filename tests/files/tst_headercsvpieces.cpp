#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferEncoding.h"

#include "RowsTestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// A header-row CSV file read in pieces on several threads reads exactly as
// read in one piece on one thread, and as the table of all its strings
// reads, wherever the pieces end: inside quoted fields, between CR and LF's
// neighbours, inside the header, inside a character's bytes' neighbours.
// The export formatted in chunks of one row on several threads writes the
// same bytes as in one chunk.

namespace {

using namespace ContactField;

QByteArray utf16(const QString &text, bool littleEndian, bool mark)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

struct Reading
{
    QString error;
    QStringList titles;
    std::vector<QStringList> samples;
    qsizetype records = 0;
    qsizetype invalid = 0;
    int firstInvalidLine = 0;
    std::vector<PackedRow> rows;

    bool operator==(const Reading &) const = default;
};

Reading readingOf(const QByteArray &bytes, HeaderCsvReadOptions options)
{
    const HeaderCsvSource source(bytes, options);
    Reading reading;
    reading.error = source.error();
    reading.titles = source.table().titles;
    reading.samples = source.table().records;
    reading.records = source.table().recordCount();
    reading.invalid = source.invalidCharacters();
    reading.firstInvalidLine = source.firstInvalidLine();
    if (reading.error.isEmpty())
        reading.rows = mapHeaderRecords(source.table(), guessHeaderMapping(source.table().titles));
    return reading;
}

QString described(const Reading &r)
{
    QStringList rows;
    for (const PackedRow &row : r.rows) {
        QStringList cells;
        for (int c = 0; c < row.cellCount(); ++c)
            cells << row.cell(c).toString();
        rows << cells.join(u'|');
    }
    return QStringLiteral("error=%1 titles=%2 records=%3 invalid=%4@%5 rows=[%6]")
        .arg(r.error, r.titles.join(u'|'))
        .arg(r.records)
        .arg(r.invalid)
        .arg(r.firstInvalidLine)
        .arg(rows.join(QStringLiteral("; ")));
}

} // namespace

class tst_HeaderCsvPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tinyPiecesReadAsOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString quoted = QStringLiteral(
                "姓名,手机,备注,Email\r\n"
                "张伟,013800138000,\"甲,乙\",a@example.cn\r\n"
                "\"李\"\"娜\"\"\",\"1,2\",\"第一行\r\n第二行\r\n\"\"引号\"\"\",b@example.cn\r\n"
                "王五,\"\",\"a\nb\",\r\n"
                "\r\n"
                ",,,\r\n"
                "赵六,\"0571\"\"x\",\"\"\"\"\"\"\r\n");
        QTest::newRow("quoted commas, quotes, line breaks") << quoted.toUtf8();
        QTest::newRow("LF only") << QString(quoted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
        QTest::newRow("CR only") << QString(quoted).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).toUtf8();
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + quoted.toUtf8();
        QTest::newRow("no line end at the end") << QByteArray("Name,Phone\r\nBob,1\r\nAmy,\"2\r\n3\"");
        QTest::newRow("blank lines before the header")
            << QByteArray("\r\n,,\r\n\n\"Name\",\"Phone\"\r\nBob,1\r\n");
        QTest::newRow("a header with a line break") << QByteArray("\"Full\r\nName\",\"Mobile\r\nPhone\"\r\nBob,1\r\nAmy,2\r\n");
        QTest::newRow("quotes inside and after fields")
            << QByteArray("Name,Phone,Notes\r\nBo\"b,1,\"ab\"cd\"e\r\n\"\"\"x\"\"\",\"\"\"\",\"\"x\"y\r\n");
        QTest::newRow("Google's multi-values")
            << QStringLiteral("Name,Phone 1 - Type,Phone 1 - Value,Group Membership\r\n"
                              "张伟,Mobile,138 0013 8000 ::: 139 0000 1111,* myContacts ::: 同事\r\n"
                              "李娜,Work,\"010 1234 ::: 010 5678\",* starred\r\n")
                   .toUtf8();
        QTest::newRow("UTF-16 with a mark") << utf16(quoted, true, true);
        QTest::newRow("UTF-16 big-endian with a mark") << utf16(quoted, false, true);
        QTest::newRow("UTF-16 without a mark") << utf16(quoted, true, false);
        QTest::newRow("GB18030") << encoded("GB18030", quoted);
        QTest::newRow("Big5") << encoded("Big5", QStringLiteral("姓名,手機\r\n陳大文,\"0912\r\n345\"\r\n"));
        QTest::newRow("Windows-1252")
            << encoded("windows-1252", QStringLiteral("Name,Company\r\nZoë Müller,\"Café, Nord\"\r\n"));
        QTest::newRow("invalid UTF-8 bytes") << QByteArray("Name,Phone\r\nBob,1\r\nA\xE4\r\nC,\xFF\xFE\x80\r\n");
        QTest::newRow("a quote never closed") << QByteArray("Name,Phone\r\nBob,1\r\n\"Amy\r\n,2\r\n");
        QTest::newRow("no header") << QByteArray("\r\n,,\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a record wider than the header") << QByteArray("Name,Phone\r\nBob,1,x,\"y\r\nz\"\r\nAmy,2\r\n");
        QTest::newRow("a long quoted field before the samples")
            << QByteArray("Name,Phone,Rare\r\n\"") + QByteArray("x,1,2\n").repeated(12).chopped(1)
                   + QByteArray("\",y,\r\nn1,1,\r\nn2,2,\r\nn3,3,r3\r\nn4,4,r4\r\nn5,5,r5\r\n");
        QTest::newRow("tabs") << QByteArray("Name\tPhone\r\nBob\t\"1\t2\"\r\n");
        const std::vector<PackedRow> own = packedRows({{QStringLiteral("张"), QStringLiteral("伟"), QStringLiteral(" 1 ")},
                                                      {QStringLiteral("a,b"), QStringLiteral("\"q\""), QStringLiteral("x\r\ny")},
                                                      {QString(), QString(), QStringLiteral("\n")}});
        QTest::newRow("our own export") << writeHeaderCsv(own);
    }

    void tinyPiecesReadAsOne()
    {
        QFETCH(QByteArray, bytes);
        const Reading whole = readingOf(bytes, {bytes.size() + 1, 1});
        // The reading of the table of every string, as the other callers
        // of the format read a file.
        if (whole.error.isEmpty() && !bytes.contains('\0')) {
            const HeaderCsvSource source(bytes);
            const HeaderTable table = parseHeaderCsvText(decodeTransferText(bytes, source.encoding()).text);
            QCOMPARE(table.titles, whole.titles);
            QCOMPARE(qsizetype(table.records.size()), whole.records);
            QVERIFY(mapHeaderRecords(table, guessHeaderMapping(table.titles)) == whole.rows);
        }
        for (const qsizetype piece : {1, 2, 3, 5, 8, 13, 40, 64}) {
            for (const int threads : {1, 4}) {
                const Reading pieces = readingOf(bytes, {piece, threads});
                QVERIFY2(pieces == whole, qPrintable(QStringLiteral("pieces of %1 on %2 threads:\n%3\nin one:\n%4")
                                                         .arg(piece)
                                                         .arg(threads)
                                                         .arg(described(pieces), described(whole))));
            }
        }
    }

    // The dialog's samples: the first three values of each column, however
    // far into the file they are.
    void samplesAreTheFirstValuesOfEachColumn()
    {
        QByteArray bytes("Name,Phone,Rare\r\n");
        for (int i = 0; i < 200; ++i)
            bytes += "n" + QByteArray::number(i) + "," + (i % 2 ? QByteArray::number(i) : QByteArray()) + ","
                + (i == 150 || i == 190 ? QByteArray("r") + QByteArray::number(i) : QByteArray(" ")) + "\r\n";
        for (const qsizetype piece : {7, 64, 100000}) {
            const HeaderCsvSource source(bytes, {piece, 4});
            QStringList names, phones, rares;
            for (const QStringList &record : source.table().records) {
                if (!record.value(0).isEmpty())
                    names << record.value(0);
                if (!record.value(1).trimmed().isEmpty())
                    phones << record.value(1);
                if (!record.value(2).trimmed().isEmpty())
                    rares << record.value(2);
            }
            QCOMPARE(names, (QStringList{"n0", "n1", "n2"}));
            QCOMPARE(phones, (QStringList{"1", "3", "5"}));
            QCOMPARE(rares, (QStringList{"r150", "r190"}));
            QCOMPARE(source.table().recordCount(), 200);
        }
    }

    void chunksOfOneRowWriteAsOne()
    {
        const std::vector<PackedRow> rows = packedRows({
                {QStringLiteral("张"), QStringLiteral("伟"), QStringLiteral("a,b")},
                {QStringLiteral("\"x\""), QStringLiteral("line\r\nbreak"), QStringLiteral(" lead")},
                {QStringLiteral("trail\u3000"), QStringLiteral("😀 emoji"), QString(QChar(0xD83D)) + u'x'},
                {QString(), QString(), QStringLiteral("ok")},
        });
        const QByteArray one = writeHeaderCsv(rows, {rows.size() + 1, 1});
        QCOMPARE(writeHeaderCsv(rows, {1, 3}), one);
        QCOMPARE(writeHeaderCsv(rows, {2, 2}), one);
        // Written as made, chunk by chunk, the file holds the same bytes.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        for (const HeaderCsvWriteOptions options : {HeaderCsvWriteOptions{1, 3}, HeaderCsvWriteOptions{0, 1}}) {
            writeHeaderCsvFile(path, rows, options);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), one);
        }
        writeHeaderCsvFile(path, {});
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(empty.readAll(), writeHeaderCsv({}));
        // As Qt's encoder writes the same text.
        QString text;
        for (int field = 0; field < Count; ++field)
            text += (field ? QStringLiteral(",") : QString()) + contactFieldTitle(field);
        text += QStringLiteral("\r\n");
        for (const PackedRow &row : rows) {
            for (int field = 0; field < Count; ++field) {
                const QString cell = row.cell(field).toString();
                const bool quoted = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r')
                    || cell.contains(u'\n') || (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
                text += (field ? QStringLiteral(",") : QString())
                    + (quoted ? u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"' : cell);
            }
            text += QStringLiteral("\r\n");
        }
        QCOMPARE(one, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
};

QTEST_APPLESS_MAIN(tst_HeaderCsvPieces)
#include "tst_headercsvpieces.moc"
