#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QTest>

namespace {

// `lines` lines of `perLine` quoted fields numbered f1, f2, ... across lines,
// and the same numbers cut into records of `perRecord` fields.
struct FieldStream
{
    QString text;
    CellTable records;
};

FieldStream numberedFields(int lines, int perLine, int perRecord)
{
    FieldStream stream;
    QStringList record;
    int number = 0;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < perLine; ++i) {
            const QString field = QStringLiteral("f%1").arg(++number);
            stream.text += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + field + u'"';
            record << field;
            if (record.size() == perRecord) {
                stream.records << record;
                record.clear();
            }
        }
        stream.text += u"\r\n";
    }
    if (!record.isEmpty()) {
        while (record.size() < perRecord)
            record << QString();
        stream.records << record;
    }
    return stream;
}

} // namespace

class tst_CsvFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data();
    void write();
    void read_data();
    void read();
    void cellsSurviveFile_data();
    void cellsSurviveFile();
};

void tst_CsvFormat::write_data()
{
    QTest::addColumn<CellTable>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("no rows, no bytes") << CellTable{} << 21 << QString();
    QTest::newRow("the ten characters of a, b and nothing")
        << CellTable{{"a", "b", ""}} << 3 << QStringLiteral("\"a\",\"b\",\"\"\r\n");
    QTest::newRow("records in row order")
        << CellTable{{"张伟", "0138"}, {"Li Na", ""}} << 2
        << QStringLiteral("\"张伟\",\"0138\"\r\n\"Li Na\",\"\"\r\n");
    QTest::newRow("quote doubled") << CellTable{{"a\"b", "\""}} << 2
                                   << QStringLiteral("\"a\"\"b\",\"\"\"\"\r\n");
    QTest::newRow("comma, spaces, line ends and tab as they are")
        << CellTable{{" a,b ", "c\r\nd\re\nf\tg"}} << 2
        << QStringLiteral("\" a,b \",\"c\r\nd\re\nf\tg\"\r\n");
    QTest::newRow("missing cells written empty") << CellTable{{"a"}} << 3
                                                 << QStringLiteral("\"a\",\"\",\"\"\r\n");
    QTest::newRow("cells past the fields left out") << CellTable{{"a", "b", "c"}} << 2
                                                    << QStringLiteral("\"a\",\"b\"\r\n");
}

void tst_CsvFormat::write()
{
    QFETCH(CellTable, rows);
    QFETCH(int, fields);
    QFETCH(QString, text);
    QCOMPARE(writeCsv(packedRows(rows), fields), text);

    QString appended = QStringLiteral("kept");
    appendCsv(appended, packedRows(rows), fields);
    QCOMPARE(appended, QStringLiteral("kept") + text);
}

void tst_CsvFormat::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<CellTable>("rows");
    QTest::addColumn<bool>("complete");

    QTest::newRow("empty text, no rows") << QString() << 21 << CellTable{} << true;
    QTest::newRow("a, b and nothing") << QStringLiteral("\"a\",\"b\",\"\"\r\n") << 3
                                      << CellTable{{"a", "b", ""}} << true;
    QTest::newRow("last record without line end") << QStringLiteral("\"a\",\"b\",\"c\"") << 3
                                                  << CellTable{{"a", "b", "c"}} << true;
    QTest::newRow("text ends right after a record's delimiter")
        << QStringLiteral("\"a\",\"b\",\"c\",") << 3 << CellTable{{"a", "b", "c"}} << true;
    QTest::newRow("several records") << QStringLiteral("a,b\r\nc,d\r\ne,f\r\n") << 2
                                     << CellTable{{"a", "b"}, {"c", "d"}, {"e", "f"}} << true;

    QTest::newRow("record cut short by the end")
        << QStringLiteral("\"a\",\"b\",\"c\"\r\n\"d\",\"e\"\r\n") << 3
        << CellTable{{"a", "b", "c"}, {"d", "e", ""}} << false;
    QTest::newRow("end after a delimiter inside a record") << QStringLiteral("\"a\",\"b\",") << 3
                                                           << CellTable{{"a", "b", ""}} << false;
    QTest::newRow("one more empty line after the last record")
        << QStringLiteral("\"a\",\"b\"\r\n\"c\",\"d\"\r\n\r\n") << 2
        << CellTable{{"a", "b"}, {"c", "d"}, {"", ""}} << false;
    QTest::newRow("quote never closed") << QStringLiteral("\"a\",\"b\r\nc") << 2
                                        << CellTable{{"a", "b\r\nc"}} << false;

    const FieldStream whole = numberedFields(21, 20, 21);
    QTest::newRow("20 per line, 21 per record, 21 lines: fields across lines")
        << whole.text << 21 << whole.records << true;
    const FieldStream cut = numberedFields(3, 20, 21);
    QTest::newRow("20 per line, 21 per record, 3 lines: fails at the end")
        << cut.text << 21 << cut.records << false;

    QTest::newRow("line ends separate fields like commas")
        << QStringLiteral("\"a\"\r\n\"b\"\r\n\"c\"\r\n") << 3 << CellTable{{"a", "b", "c"}} << true;
    QTest::newRow("CR LF is one line end") << QStringLiteral("a\r\nb\r\nc") << 3
                                           << CellTable{{"a", "b", "c"}} << true;
    QTest::newRow("LF alone ends a line") << QStringLiteral("a,b\nc,d\n") << 2
                                          << CellTable{{"a", "b"}, {"c", "d"}} << true;
    QTest::newRow("CR alone ends a line") << QStringLiteral("a,b\rc,d\r") << 2
                                          << CellTable{{"a", "b"}, {"c", "d"}} << true;
    QTest::newRow("LF CR is two line ends") << QStringLiteral("a\n\rb") << 3
                                            << CellTable{{"a", "", "b"}} << true;
    QTest::newRow("two commas give one empty field") << QStringLiteral("a,,c") << 3
                                                     << CellTable{{"a", "", "c"}} << true;
    QTest::newRow("an empty line gives one empty field") << QStringLiteral("a\r\n\r\nc\r\n") << 3
                                                         << CellTable{{"a", "", "c"}} << true;

    QTest::newRow("quoted 007") << QStringLiteral("\"007\"") << 1 << CellTable{{"007"}} << true;
    QTest::newRow("unquoted 007 kept as text") << QStringLiteral("007") << 1 << CellTable{{"007"}} << true;
    QTest::newRow("18 digits kept") << QStringLiteral("110108198002290017,1.50") << 2
                                    << CellTable{{"110108198002290017", "1.50"}} << true;
    QTest::newRow("hash date and exponent kept") << QStringLiteral("#1999-01-01#,1E5,-0") << 3
                                                 << CellTable{{"#1999-01-01#", "1E5", "-0"}} << true;

    QTest::newRow("spaces before fields skipped") << QStringLiteral("  a,   \"b\",\t c") << 3
                                                  << CellTable{{"a", "b", "\t c"}} << true;
    QTest::newRow("trailing spaces of unquoted fields removed")
        << QStringLiteral("a  ,b c ,c   \r\n") << 3 << CellTable{{"a", "b c", "c"}} << true;
    QTest::newRow("spaces inside quotes kept") << QStringLiteral("\" a \",\"  \"") << 2
                                               << CellTable{{" a ", "  "}} << true;
    QTest::newRow("text after the closing quote dropped")
        << QStringLiteral("\"a\" x y,\"b\"\"\"z\r\n\"c\"") << 3 << CellTable{{"a", "b\"", "c"}} << true;
    QTest::newRow("doubled quote is one quote") << QStringLiteral("\"a\"\"b\",\"\"\"\"") << 2
                                                << CellTable{{"a\"b", "\""}} << true;
    QTest::newRow("undoubled quote ends a quoted cell") << QStringLiteral("\"a\"b\",\"c\"") << 2
                                                            << CellTable{{"a", "c"}} << true;
    QTest::newRow("comma, line ends and tab inside quotes")
        << QStringLiteral("\"a,b\",\"c\r\nd\",\"e\tf\",\"g\nh\ri\"") << 4
        << CellTable{{"a,b", "c\r\nd", "e\tf", "g\nh\ri"}} << true;
    QTest::newRow("quote in the middle of an unquoted field is text")
        << QStringLiteral("a\"b,c") << 2 << CellTable{{"a\"b", "c"}} << true;
}

void tst_CsvFormat::read()
{
    QFETCH(QString, text);
    QFETCH(int, fields);
    QFETCH(CellTable, rows);
    QFETCH(bool, complete);

    const ParsedRows parsed = readCsv(text, fields);
    const QString difference = rowsDifference(parsed.rows, packedRows(rows), fields);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(parsed.complete, complete);
}

void tst_CsvFormat::cellsSurviveFile_data()
{
    QTest::addColumn<CellTable>("rows");

    QTest::newRow("comma") << CellTable{{"北京市,海淀区", ","}};
    QTest::newRow("quote") << CellTable{{"他说\"你好\"", "\"", "\"\""}};
    QTest::newRow("quote before a comma") << CellTable{{"a\",\"b", "c"}};
    QTest::newRow("CR, LF and CR LF") << CellTable{{"a\rb", "c\nd", "e\r\nf"}};
    QTest::newRow("tab") << CellTable{{"a\tb", "\t"}};
    QTest::newRow("spaces at both ends") << CellTable{{"  a  ", " ", ""}};
    QTest::newRow("leading zeros") << CellTable{{"007", "013800138000", "0"}};
    QTest::newRow("empty record") << CellTable{{"", "", ""}};
}

void tst_CsvFormat::cellsSurviveFile()
{
    QFETCH(CellTable, rows);
    const std::vector<PackedRow> written = packedRows(rows);
    const int fields = int(rows.first().size());

    const QByteArray bytes = encodeContactFile(writeCsv(written, fields));
    const ParsedRows parsed = readCsv(decodeContactFile(bytes), fields);
    const QString difference = rowsDifference(parsed.rows, written, fields);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(parsed.complete);
}

QTEST_APPLESS_MAIN(tst_CsvFormat)
#include "tst_csvformat.moc"
