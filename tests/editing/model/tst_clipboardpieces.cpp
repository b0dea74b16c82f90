#include "editing/model/ClipboardPieces.h"
#include "editing/model/ClipboardText.h"

#include <QTest>

#include <random>

namespace {

// The rows ClipboardText reads from the whole text, as ClipboardPieces
// gives them: `leading` empty cells, then at most `maxFields` fields.
std::vector<QStringList> expectedRows(const QString &text, int leading, int maxFields, qint64 *dropped)
{
    std::vector<QStringList> rows;
    *dropped = 0;
    for (QStringList fields : ClipboardText::decode(text)) {
        *dropped += qMax(0, int(fields.size()) - maxFields);
        QStringList row;
        for (int i = 0; i < leading; ++i)
            row << QString();
        row += fields.mid(0, maxFields);
        rows.push_back(row);
    }
    return rows;
}

std::vector<QStringList> cellsOf(const std::vector<PackedRow> &rows)
{
    std::vector<QStringList> out;
    for (const PackedRow &row : rows) {
        QStringList cells;
        for (int i = 0; i < row.cellCount(); ++i)
            cells << row.cell(i).toString();
        out.push_back(cells);
    }
    return out;
}

// Text made of the characters that decide the reading: quotes at field
// starts, inside fields and doubled, every kind of row break, Tabs.
QString randomText(std::mt19937 &random, int length)
{
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("张"), QStringLiteral("\t"),
                                     QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                                     QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("\t\"")};
    QString text;
    while (text.size() < length)
        text += pieces[random() % std::size(pieces)];
    return text;
}

} // namespace

// Clipboard text read in pieces on the thread engine gives the rows of the
// one reading of the whole text, wherever the pieces are cut.
class tst_ClipboardPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameRowsAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF rows") << QStringLiteral("a\tb\r\nc\td\r\n");
        QTest::newRow("LF rows without a last break") << QStringLiteral("a\tb\nc\td");
        QTest::newRow("CR rows") << QStringLiteral("a\rb\r\rc");
        QTest::newRow("breaks inside quoted fields")
            << QStringLiteral("\"x\r\ny\"\tz\r\n\"\n\n\"\r\n\"a\"\"\r\nb\"\tc");
        QTest::newRow("text after a closing quote") << QStringLiteral("\"a\"b\r\nc\td\r\n\"e\r\n\"f");
        QTest::newRow("a quote never closed") << QStringLiteral("\"a\tb\r\nc\r\nd\"\"e");
        QTest::newRow("a quote inside a field opens nothing") << QStringLiteral("a\"b\r\nc\"\r\nd");
        QTest::newRow("an empty quoted field") << QStringLiteral("\"\"\t\"\"\r\n\"\"");
        QTest::newRow("a closing quote far on") << QStringLiteral("\"1\r\n2\r\n3\r\n4\r\n5\"\r\n6");
        QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n\n\r");
        QTest::newRow("one field") << QStringLiteral("张");
    }

    void sameRowsAsTheWholeText()
    {
        QFETCH(QString, text);
        for (const auto &[leading, maxFields] : {std::pair{0, 21}, std::pair{2, 1}}) {
            qint64 dropped = 0;
            const std::vector<QStringList> expected = expectedRows(text, leading, maxFields, &dropped);
            for (qsizetype pieceUnits = 1; pieceUnits <= text.size() + 1; ++pieceUnits) {
                const ClipboardPieces::PastedRows read = ClipboardPieces::readRows(text, leading, maxFields, pieceUnits);
                QCOMPARE(cellsOf(read.rows), expected);
                QCOMPARE(read.dropped, dropped);
            }
        }
    }

    // Texts of every make-up, cut everywhere.
    void randomTexts()
    {
        std::mt19937 random(25);
        for (int round = 0; round < 400; ++round) {
            const QString text = randomText(random, 1 + int(random() % 60));
            qint64 dropped = 0;
            const std::vector<QStringList> expected = expectedRows(text, 0, 3, &dropped);
            for (qsizetype pieceUnits : {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(16)}) {
                const ClipboardPieces::PastedRows read = ClipboardPieces::readRows(text, 0, 3, pieceUnits);
                QVERIFY2(cellsOf(read.rows) == expected,
                         qPrintable(QStringLiteral("pieces of %1 in %2").arg(pieceUnits).arg(QString(text).replace(u'\r', u'R').replace(u'\n', u'N').replace(u'\t', u'T'))));
                QCOMPARE(read.dropped, dropped);
            }
        }
    }

    void cutsLieAtRowBreaksOutsideQuotes()
    {
        const QString text = QStringLiteral("ab\r\n\"c\r\nd\"\r\nef");
        const std::vector<qsizetype> cuts = ClipboardPieces::rowCuts(text, 3);
        // Boundaries 3, 6, 9 and 12: after the LF of the first row; past the
        // quoted field for both boundaries in or at its end; none after 12.
        QCOMPARE(cuts, (std::vector<qsizetype>{0, 4, 12, 12, 14, 14}));
    }
};

QTEST_MAIN(tst_ClipboardPieces)
#include "tst_clipboardpieces.moc"
