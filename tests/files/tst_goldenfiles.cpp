#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "files/format/FileKind.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

#include "GoldenCases.h"
#include "RowsTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Each folder under fixtures/ is one case: contacts.csv or contacts.tab holds
// the bytes, case.json the fields per record, the rows they read as, whether
// the read is complete, and whether the writer gives exactly these bytes back.

namespace {

CellTable cellTable(const QJsonArray &rows)
{
    CellTable table;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        table << cells;
    }
    return table;
}

} // namespace

class tst_GoldenFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void golden_data();
    void golden();
};

void tst_GoldenFiles::golden_data()
{
    addGoldenCases({QStringLiteral("contacts.csv"), QStringLiteral("contacts.tab")});
}

void tst_GoldenFiles::golden()
{
    const GoldenCase golden = currentGoldenCase();
    QVERIFY2(golden.error.isEmpty(), qPrintable(golden.error));
    const QJsonObject &expected = golden.expected;
    const int fields = expected.value(u"fields").toInt();
    const std::vector<PackedRow> rows = packedRows(cellTable(expected.value(u"rows").toArray()));
    const bool complete = expected.value(u"complete").toBool();
    const bool written = expected.value(u"written").toBool();

    const FileKind kind = fileKindOf(golden.contactFile);
    QVERIFY(kind != FileKind::None);
    const QByteArray &bytes = golden.bytes;

    const QString text = decodeContactFile(bytes);
    const ParsedRows parsed = kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
    const QString difference = rowsDifference(parsed.rows, rows, fields);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(parsed.complete, complete);

    if (written) {
        const QString writtenText = kind == FileKind::Csv ? writeCsv(rows, fields) : writeTab(rows, fields);
        QCOMPARE(encodeContactFile(writtenText), bytes);
    }
}

QTEST_APPLESS_MAIN(tst_GoldenFiles)
#include "tst_goldenfiles.moc"
