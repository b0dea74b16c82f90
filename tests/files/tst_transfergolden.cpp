#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/VCardFormat.h"

#include "RowsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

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
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caseFile");

    const QDir fixtures(QStringLiteral(FIXTURES_DIR));
    int cases = 0;
    for (const QString &name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(fixtures.filePath(name));
        const QStringList files = dir.entryList({QStringLiteral("contacts.vcf"), QStringLiteral("header.csv")});
        if (files.isEmpty())
            continue;
        QTest::newRow(qPrintable(name)) << dir.filePath(files.first()) << dir.filePath(QStringLiteral("case.json"));
        ++cases;
    }
    QVERIFY(cases > 0);
}

void tst_TransferGolden::golden()
{
    QFETCH(QString, file);
    QFETCH(QString, caseFile);

    QJsonParseError parseError;
    const QJsonObject expected = QJsonDocument::fromJson(readAll(caseFile), &parseError).object();
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    const std::vector<PackedRow> rows = contactRows(expected.value(u"rows").toArray());
    const QString error = expected.value(u"error").toString();
    const bool vcard = file.endsWith(QLatin1String(".vcf"));
    const QByteArray bytes = readAll(file);

    std::vector<PackedRow> read;
    QString readError;
    if (vcard) {
        VCardRead result = readVCards(bytes);
        read = std::move(result.rows);
        readError = result.error;
    } else {
        const HeaderTable table = parseHeaderCsv(bytes);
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
