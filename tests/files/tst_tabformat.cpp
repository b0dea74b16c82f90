#include "files/format/ContactTextWriters.h"
#include "files/format/TabFormat.h"

#include "RowsTestSupport.h"

#include <QTest>

class tst_TabFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data();
    void write();
    void read_data();
    void read();
};

void tst_TabFormat::write_data()
{
    QTest::addColumn<CellTable>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("no rows, no bytes") << CellTable{} << 21 << QString();
    QTest::newRow("one row") << CellTable{{"a", "b", ""}} << 3 << QStringLiteral("a\tb\t\r\n");
    QTest::newRow("records joined by CR, CR LF at the end")
        << CellTable{{"张伟", "0138"}, {"", ""}, {"x", "y"}} << 2
        << QStringLiteral("张伟\t0138\r\t\rx\ty\r\n");
    QTest::newRow("one empty field") << CellTable{{""}} << 1 << QStringLiteral("\r\n");
    QTest::newRow("tab, CR and LF written as they are")
        << CellTable{{"a\tb", "c\rd\ne"}} << 2 << QStringLiteral("a\tb\tc\rd\ne\r\n");
    QTest::newRow("missing cells written empty") << CellTable{{"a"}} << 3 << QStringLiteral("a\t\t\r\n");
    QTest::newRow("cells past the fields left out") << CellTable{{"a", "b", "c"}} << 2
                                                    << QStringLiteral("a\tb\r\n");
}

void tst_TabFormat::write()
{
    QFETCH(CellTable, rows);
    QFETCH(int, fields);
    QFETCH(QString, text);
    QCOMPARE(writeTab(packedRows(rows), fields), text);

    QString appended = QStringLiteral("kept");
    appendTab(appended, packedRows(rows), fields);
    QCOMPARE(appended, QStringLiteral("kept") + text);
}

void tst_TabFormat::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<CellTable>("rows");

    QTest::newRow("empty text, no rows") << QString() << 21 << CellTable{};
    QTest::newRow("as the program writes it") << QStringLiteral("a\tb\rc\td\r\n") << 2
                                              << CellTable{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF after every line") << QStringLiteral("a\tb\r\nc\td\r\n") << 2
                                            << CellTable{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR after every line") << QStringLiteral("a\tb\rc\td\r") << 2
                                         << CellTable{{"a", "b"}, {"c", "d"}};
    QTest::newRow("no line end after the last line") << QStringLiteral("a\tb\rc\td") << 2
                                                     << CellTable{{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF only: lines end at LF") << QStringLiteral("a\tb\nc\td\n") << 2
                                              << CellTable{{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF only, no line end at the end") << QStringLiteral("a\nb") << 1
                                                     << CellTable{{"a"}, {"b"}};
    QTest::newRow("with a CR, LF stays in the cells")
        << QStringLiteral("a\nx\tb\rc\td\n\r\n") << 2 << CellTable{{"a\nx", "b"}, {"c", "d\n"}};
    QTest::newRow("LF right after CR LF stays") << QStringLiteral("a\r\n\nb\r\n") << 1
                                                << CellTable{{"a"}, {"\nb"}};
    QTest::newRow("empty lines are rows") << QStringLiteral("a\r\r\rb\r\n") << 2
                                          << CellTable{{"a", ""}, {"", ""}, {"", ""}, {"b", ""}};
    QTest::newRow("only a line end") << QStringLiteral("\r\n") << 2 << CellTable{{"", ""}};
    QTest::newRow("only an LF") << QStringLiteral("\n") << 2 << CellTable{{"", ""}};
    QTest::newRow("extra pieces dropped") << QStringLiteral("a\tb\tc\td\r\n") << 2
                                          << CellTable{{"a", "b"}};
    QTest::newRow("missing pieces empty") << QStringLiteral("a\r\n") << 3 << CellTable{{"a", "", ""}};
    QTest::newRow("empty pieces between tabs") << QStringLiteral("\t\tc\t\r\n") << 4
                                               << CellTable{{"", "", "c", ""}};
    QTest::newRow("spaces and quotes kept") << QStringLiteral(" a \t\"b\"\t \r\n") << 3
                                            << CellTable{{" a ", "\"b\"", " "}};
    QTest::newRow("commas are text") << QStringLiteral("a,b\tc\r\n") << 2 << CellTable{{"a,b", "c"}};
}

void tst_TabFormat::read()
{
    QFETCH(QString, text);
    QFETCH(int, fields);
    QFETCH(CellTable, rows);

    const ParsedRows parsed = readTab(text, fields);
    const QString difference = rowsDifference(parsed.rows, packedRows(rows), fields);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(parsed.complete);
}

QTEST_APPLESS_MAIN(tst_TabFormat)
#include "tst_tabformat.moc"
