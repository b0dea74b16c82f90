#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QRandomGenerator>
#include <QTest>

// Random grids written to file bytes and read back: every cell a CSV file can
// hold, and every cell a TAB file can hold, comes back unchanged. A TAB cell
// holds no Tab and no CR, and a record after the first does not start with LF
// (after the CR that ends the record before, it would read as CR LF); other
// LFs survive because a TAB file of ours always holds a CR.

namespace {

constexpr quint32 kFirstSeed = 20240601;
constexpr int kGrids = 300;

// Each Chinese piece holds a byte pair that UTF-8 never has, so that these
// grids test the formats; tst_ownfiles reads back lists whose bytes pass for
// UTF-8 as well.
const QStringList kPieces = {
    QStringLiteral("张伟"), QStringLiteral("北京市海淀区"), QStringLiteral("王"), QStringLiteral("李娜"),
    QStringLiteral("Li Na"), QStringLiteral("Smith"), QStringLiteral("007"), QStringLiteral("013800138000"),
    QStringLiteral("110108198002290017"), QStringLiteral("#1999-01-01#"), QStringLiteral("1E5"),
    QStringLiteral(" "), QStringLiteral("  "), QStringLiteral(","), QStringLiteral("\""),
    QStringLiteral("\"\""), QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"),
    QStringLiteral("\r\n"), QStringLiteral("\U0001F600"), QStringLiteral("\U00020000"), QStringLiteral("€"),
    QStringLiteral("亐"),
};

bool tabCanHold(const QString &piece)
{
    return !piece.contains(u'\t') && !piece.contains(u'\r');
}

QString randomGridCell(QRandomGenerator &random, bool forTab)
{
    return randomCell(random, kPieces, 5, [forTab](const QString &piece) { return !forTab || tabCanHold(piece); });
}

struct Grid
{
    int fields;
    std::vector<PackedRow> rows;
};

Grid randomGrid(quint32 seed, bool forTab)
{
    QRandomGenerator random(seed);
    Grid grid;
    grid.fields = random.bounded(2) ? 21 : 1 + random.bounded(21);
    const int rowCount = random.bounded(7);
    PackedRowBuilder builder;
    for (int r = 0; r < rowCount; ++r) {
        for (int f = 0; f < grid.fields; ++f) {
            QString cell = randomGridCell(random, forTab);
            while (forTab && r > 0 && f == 0 && cell.startsWith(u'\n'))
                cell = randomGridCell(random, forTab);
            builder.append(cell);
        }
        grid.rows.push_back(builder.take());
    }
    return grid;
}

} // namespace

class tst_FormatRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
};

void tst_FormatRoundTrip::roundTrip_data()
{
    QTest::addColumn<bool>("tab");
    QTest::addColumn<quint32>("seed");
    for (bool tab : {false, true}) {
        for (int i = 0; i < kGrids; ++i) {
            const quint32 seed = kFirstSeed + quint32(i);
            QTest::addRow("%s seed %u", tab ? "tab" : "csv", seed) << tab << seed;
        }
    }
}

// Written in the format, encoded as the file's bytes, decoded and read back:
// every cell as it was.
void tst_FormatRoundTrip::roundTrip()
{
    QFETCH(bool, tab);
    QFETCH(quint32, seed);
    const Grid grid = randomGrid(seed, tab);

    const QString text = tab ? writeTab(grid.rows, grid.fields) : writeCsv(grid.rows, grid.fields);
    const QString decoded = decodeContactFile(encodeContactFile(text));
    const ParsedRows parsed = tab ? readTab(decoded, grid.fields) : readCsv(decoded, grid.fields);
    const QString difference = rowsDifference(parsed.rows, grid.rows, grid.fields);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("seed %1: ").arg(seed) + difference));
    QVERIFY(parsed.complete);
}

QTEST_APPLESS_MAIN(tst_FormatRoundTrip)
#include "tst_formatroundtrip.moc"
