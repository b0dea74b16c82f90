#include "files/format/ContactFields.h"
#include "ImportReads.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/VCardFormat.h"

#include "GoldenCases.h"
#include "RowsTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The import and export cases under fixtures/: a folder holding contacts.vcf
// (a vCard file) or header.csv (a CSV file with a header row) and case.json:
// `rows` (what the file imports as, each an object from column title to text,
// missing columns empty), `error` (when present, a text the failure reason
// holds; nothing is imported), `guess` (header CSV: the target guessed for
// each file column, a title or (drop) (note) (name) (phone by type)) and
// `written` (the exporter gives exactly these bytes for `rows`).

namespace {

std::vector<PackedRow> contactRows(const QJsonArray &rows)
{
    std::vector<PackedRow> result;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        for (const QString &key : object.keys()) {
            bool known = false;
            for (int field = 0; field < ContactField::Count; ++field)
                known = known || contactFieldTitle(field) == key;
            if (!known)
                qFatal("unknown column title %s", qPrintable(key));
        }
        QStringList cells;
        for (int field = 0; field < ContactField::Count; ++field)
            cells << object.value(contactFieldTitle(field)).toString();
        result.push_back(packedRow(cells));
    }
    return result;
}

QString targetName(int target)
{
    switch (target) {
    case HeaderTarget::Drop: return QStringLiteral("(drop)");
    case HeaderTarget::Note: return QStringLiteral("(note)");
    case HeaderTarget::FullName: return QStringLiteral("(name)");
    case HeaderTarget::PhoneByType: return QStringLiteral("(phone by type)");
    default: return contactFieldTitle(target);
    }
}

} // namespace

class tst_TransferGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void golden_data();
    void golden();
};

void tst_TransferGolden::golden_data()
{
    addGoldenCases({QStringLiteral("contacts.vcf"), QStringLiteral("header.csv")});
}

void tst_TransferGolden::golden()
{
    const GoldenCase golden = currentGoldenCase();
    QVERIFY2(golden.error.isEmpty(), qPrintable(golden.error));
    const QJsonObject &expected = golden.expected;
    const std::vector<PackedRow> rows = contactRows(expected.value(u"rows").toArray());
    const QString error = expected.value(u"error").toString();
    const bool vcard = golden.contactFile.endsWith(QLatin1String(".vcf"));
    const QByteArray &bytes = golden.bytes;

    std::vector<PackedRow> read;
    QString readError;
    if (vcard) {
        const auto result = tryReadVCards(bytes);
        read = std::move(result.rows);
        readError = result.error;
    } else {
        const auto table = tryParseHeaderCsv(bytes);
        readError = table.error;
        const std::vector<int> mapping = guessHeaderMapping(table.titles);
        if (expected.contains(u"guess")) {
            QStringList guessed;
            for (int target : mapping)
                guessed << targetName(target);
            QStringList wanted;
            for (const QJsonValue &value : expected.value(u"guess").toArray())
                wanted << value.toString();
            QCOMPARE(guessed, wanted);
        }
        read = mapHeaderRecords(table, mapping);
    }
    if (error.isEmpty())
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
    else
        QVERIFY2(readError.contains(error), qPrintable(readError));
    const QString difference = rowsDifference(read, rows, ContactField::Count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    if (expected.value(u"written").toBool())
        QCOMPARE(vcard ? writeVCards(rows) : writeHeaderCsv(rows), bytes);
}

QTEST_APPLESS_MAIN(tst_TransferGolden)
#include "tst_transfergolden.moc"
