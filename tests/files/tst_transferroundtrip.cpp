#include "files/format/ContactFields.h"
#include "ImportReads.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/VCardFormat.h"

#include "ContactGenerator.h"
#include "RowsTestSupport.h"

#include "platform/core/Progress.h"

#include <QRandomGenerator>
#include <QTest>

// Lists exported and imported again keep every one of the 21 columns: random
// cells built from the pieces that break formats (separators, quotes,
// escapes, line breaks, Chinese, emoji, leading zeros, the words that begin
// and end a card), and realistic generated contacts. A vCard has a single
// kind of line break, so CR LF and CR in a cell come back as LF; rows without
// any text are not exported.

namespace {

constexpr quint32 kFirstSeed = 20241224;
constexpr int kLists = 200;

const QStringList kPieces = {
    QStringLiteral("张伟"), QStringLiteral("欧阳"), QStringLiteral("北京市海淀区"), QStringLiteral("Li Na"),
    QStringLiteral("007"), QStringLiteral("013800138000"), QStringLiteral("1980-02-29"), QStringLiteral(" "),
    QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("\\"), QStringLiteral("\\n"),
    QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"),
    QStringLiteral("\r\n"), QStringLiteral("="), QStringLiteral("=0D"), QStringLiteral("BEGIN:VCARD"),
    QStringLiteral("END:VCARD"), QStringLiteral("item1.TEL:"), QStringLiteral("\U0001F600"),
    QStringLiteral("\U00020000"), QStringLiteral("€"), QStringLiteral("私"), QString(40, u'长'),
};

std::vector<PackedRow> randomList(quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<PackedRow> rows;
    const int count = 1 + random.bounded(6);
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        for (int field = 0; field < ContactField::Count; ++field)
            cells << randomCell(random, kPieces, 4);
        rows.push_back(packedRow(cells));
    }
    return rows;
}

std::vector<PackedRow> withoutBlankRows(const std::vector<PackedRow> &rows)
{
    std::vector<PackedRow> kept;
    for (const PackedRow &row : rows) {
        if (row.textSize() > 0)
            kept.push_back(row);
    }
    return kept;
}

// What a vCard keeps of a cell: its line breaks as LF.
std::vector<PackedRow> asVCardKeepsThem(const std::vector<PackedRow> &rows)
{
    std::vector<PackedRow> kept;
    for (const PackedRow &row : withoutBlankRows(rows)) {
        QStringList cells;
        for (int field = 0; field < ContactField::Count; ++field)
            cells << row.cell(field).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        kept.push_back(packedRow(cells));
    }
    return kept;
}

std::vector<PackedRow> throughVCard(const std::vector<PackedRow> &rows)
{
    const auto read = tryReadVCards(writeVCards(rows));
    if (!read.error.isEmpty())
        qWarning("vCard read failed: %s", qPrintable(read.error));
    return read.rows;
}

std::vector<PackedRow> throughHeaderCsv(const std::vector<PackedRow> &rows)
{
    const auto table = tryParseHeaderCsv(writeHeaderCsv(rows));
    if (!table.error.isEmpty())
        qWarning("header CSV read failed: %s", qPrintable(table.error));
    return mapHeaderRecords(table, guessHeaderMapping(table.titles));
}

} // namespace

class tst_TransferRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomLists_data();
    void randomLists();
    void generatedContacts();
    void everyStepReportsProgressToItsEnd();
};

void tst_TransferRoundTrip::randomLists_data()
{
    QTest::addColumn<bool>("vcard");
    QTest::newRow("vCard") << true;
    QTest::newRow("header CSV") << false;
}

void tst_TransferRoundTrip::randomLists()
{
    QFETCH(bool, vcard);
    for (int i = 0; i < kLists; ++i) {
        const quint32 seed = kFirstSeed + quint32(i);
        const std::vector<PackedRow> rows = randomList(seed);
        const std::vector<PackedRow> back = vcard ? throughVCard(rows) : throughHeaderCsv(rows);
        const std::vector<PackedRow> expected = vcard ? asVCardKeepsThem(rows) : withoutBlankRows(rows);
        const QString difference = rowsDifference(back, expected, ContactField::Count);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(difference)));
    }
}

void tst_TransferRoundTrip::generatedContacts()
{
    // Enough contacts that both formats are written, read and mapped in
    // several chunks on several threads, which must join in order.
    ContactGenerator generator;
    const std::vector<PackedRow> rows = generator.bodies(20'000);
    QString difference = rowsDifference(throughVCard(rows), asVCardKeepsThem(rows), ContactField::Count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = rowsDifference(throughHeaderCsv(rows), withoutBlankRows(rows), ContactField::Count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

namespace {

struct LastReport : ProgressSink
{
    int count = 0;
    qint64 done = -1, total = -1;
    void setProgress(qint64 d, qint64 t) override
    {
        ++count;
        done = d;
        total = t;
    }
};

// The last report of `step`, run with a sink installed.
template<typename Step>
LastReport reportsOf(Step step)
{
    LastReport sink;
    ProgressSink *previous = setProgressSink(&sink);
    step();
    setProgressSink(previous);
    return sink;
}

} // namespace

// Import and export show a progress bar: each step they are made of reports
// as it goes and ends at all of its work.
void tst_TransferRoundTrip::everyStepReportsProgressToItsEnd()
{
    ContactGenerator generator;
    const std::vector<PackedRow> rows = generator.bodies(20'000);
    QByteArray vcards;
    QByteArray csv;
    HeaderTable table;
    const LastReport writing = reportsOf([&] { vcards = writeVCards(rows); });
    const LastReport reading = reportsOf([&] { readVCards(vcards); });
    const LastReport csvWriting = reportsOf([&] { csv = writeHeaderCsv(rows); });
    const LastReport parsing = reportsOf([&] { table = parseHeaderCsv(csv); });
    const LastReport mapping = reportsOf([&] { mapHeaderRecords(table, guessHeaderMapping(table.titles)); });
    for (const LastReport &report : {writing, reading, csvWriting, parsing, mapping}) {
        QVERIFY(report.count > 0);
        QVERIFY(report.total > 0);
        QCOMPARE(report.done, report.total);
    }
}

QTEST_APPLESS_MAIN(tst_TransferRoundTrip)
#include "tst_transferroundtrip.moc"
