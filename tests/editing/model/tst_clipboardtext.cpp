#include "editing/model/ClipboardText.h"

#include <QTest>

using Rows = std::vector<QStringList>;
Q_DECLARE_METATYPE(Rows)

// Clipboard text in and out, without a window.
class tst_ClipboardText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Blocks that go out as the given text and read back unchanged.
    void roundTrip_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("one cell") << Rows{{QStringLiteral("张三")}} << QStringLiteral("张三");
        // A block of one column whose last cell is empty ends in a break of its
        // own: without it the reader takes the last break for the end of the
        // text and the empty cell is lost.
        QTest::newRow("an empty cell") << Rows{{QString()}} << QStringLiteral("\r\n");
        QTest::newRow("a column ending in an empty cell")
            << Rows{{QStringLiteral("x")}, {QStringLiteral("y")}, {QString()}} << QStringLiteral("x\r\ny\r\n\r\n");
        QTest::newRow("a column ending in two empty cells")
            << Rows{{QStringLiteral("x")}, {QString()}, {QString()}} << QStringLiteral("x\r\n\r\n\r\n");
        QTest::newRow("a block") << Rows{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QString()}}
                                 << QStringLiteral("a\tb\r\nc\t");
        QTest::newRow("Tab inside") << Rows{{QStringLiteral("x\ty"), QStringLiteral("z")}}
                                    << QStringLiteral("\"x\ty\"\tz");
        QTest::newRow("CR LF inside") << Rows{{QStringLiteral("街道\r\n1号")}, {QStringLiteral("b")}}
                                      << QStringLiteral("\"街道\r\n1号\"\r\nb");
        QTest::newRow("LF alone inside") << Rows{{QStringLiteral("a\nb")}} << QStringLiteral("\"a\nb\"");
        QTest::newRow("CR alone inside") << Rows{{QStringLiteral("a\rb")}} << QStringLiteral("\"a\rb\"");
        QTest::newRow("quotes") << Rows{{QStringLiteral("5\" 盘"), QStringLiteral("\"引\"")}}
                                << QStringLiteral("\"5\"\" 盘\"\t\"\"\"引\"\"\"");
        QTest::newRow("empty rows between") << Rows{{QStringLiteral("a")}, {QString()}, {QStringLiteral("b")}}
                                            << QStringLiteral("a\r\n\r\nb");
        QTest::newRow("leading and trailing blanks") << Rows{{QStringLiteral(" a "), QStringLiteral("  ")}}
                                                     << QStringLiteral(" a \t  ");
    }

    void roundTrip()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QCOMPARE(ClipboardText::encode(rows), text);
        QCOMPARE(ClipboardText::decode(text), rows);
    }

    // Text from spreadsheets and text editors.
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("nothing") << QString() << Rows{};
        QTest::newRow("spreadsheet: CR LF after every row")
            << QStringLiteral("a\tb\r\nc\td\r\n") << Rows{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}};
        QTest::newRow("text editor: LF") << QStringLiteral("a\tb\nc\n")
                                         << Rows{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
        QTest::newRow("CR alone") << QStringLiteral("a\rb") << Rows{{QStringLiteral("a")}, {QStringLiteral("b")}};
        QTest::newRow("one break at the end only") << QStringLiteral("a\n\n") << Rows{{QStringLiteral("a")}, {QString()}};
        QTest::newRow("just a break") << QStringLiteral("\r\n") << Rows{{QString()}};
        QTest::newRow("rows of different widths")
            << QStringLiteral("a\r\nb\tc\td") << Rows{{QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}};
        QTest::newRow("quote inside a field is text") << QStringLiteral("5\" 盘\tx")
                                                      << Rows{{QStringLiteral("5\" 盘"), QStringLiteral("x")}};
        QTest::newRow("a quote never closed is text")
            << QStringLiteral("\"abc\tdef\r\nghi") << Rows{{QStringLiteral("\"abc"), QStringLiteral("def")}, {QStringLiteral("ghi")}};
        QTest::newRow("text after the closing quote")
            << QStringLiteral("\"ab\"cd\te") << Rows{{QStringLiteral("abcd"), QStringLiteral("e")}};
        QTest::newRow("a quoted empty field") << QStringLiteral("\"\"\tx") << Rows{{QString(), QStringLiteral("x")}};
        QTest::newRow("Chinese and a line break in quotes")
            << QStringLiteral("\"北京市\n朝阳区\"\t张伟\r\n") << Rows{{QStringLiteral("北京市\n朝阳区"), QStringLiteral("张伟")}};
    }

    void decode()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(ClipboardText::decode(text), rows);
    }

    // What a paste into a selected block fills it with, or not.
    void singleValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("value");
        QTest::newRow("a word") << QStringLiteral("张三") << true << QStringLiteral("张三");
        QTest::newRow("with the line break a spreadsheet adds") << QStringLiteral("x\r\n") << true << QStringLiteral("x");
        QTest::newRow("a quoted value with a line break") << QStringLiteral("\"a\nb\"\r\n") << true << QStringLiteral("a\nb");
        QTest::newRow("two fields") << QStringLiteral("a\tb") << false << QString();
        QTest::newRow("two rows") << QStringLiteral("a\nb") << false << QString();
        QTest::newRow("an empty row after") << QStringLiteral("a\n\n") << false << QString();
    }

    void singleValue()
    {
        QFETCH(QString, text);
        QString value;
        QTEST(ClipboardText::isSingleValue(text, &value), "single");
        if (ClipboardText::isSingleValue(text, &value))
            QTEST(value, "value");
    }

    // A visitor that says stop gets no further row.
    void visitingStops()
    {
        int seen = 0;
        ClipboardText::forEachRow(QStringLiteral("a\nb\nc"), [&seen](const std::vector<QStringView> &) {
            return ++seen < 2;
        });
        QCOMPARE(seen, 2);
    }
};

QTEST_APPLESS_MAIN(tst_ClipboardText)
#include "tst_clipboardtext.moc"
