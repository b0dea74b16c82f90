#include "editing/model/ClipboardHtml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Cells as an HTML table: what spreadsheets put on the clipboard, read
// back cell by cell, and what the list puts there, taken by a spreadsheet as
// text.

using Rows = std::vector<QStringList>;

namespace {

QString encoded(const Rows &rows)
{
    const int cols = rows.empty() ? 0 : int(rows.front().size());
    return ClipboardHtml::encode(int(rows.size()), cols,
                                 [&rows](int r, int c) { return QStringView(rows[size_t(r)].at(c)); });
}

} // namespace

class tst_ClipboardHtml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void cellsMarkedAsText();
    void spreadsheets_data();
    void spreadsheets();
    void takenAsTextByLibreOffice();
};

void tst_ClipboardHtml::roundTrip_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::newRow("digits that are no numbers")
        << Rows{{"013912345678", "0571-88886666", "440106198506120017", "021000"}};
    QTest::newRow("markup characters") << Rows{{"a&b", "<b>x</b>", "\"引号\"", "&amp;"}};
    QTest::newRow("line breaks stay in the cell") << Rows{{"第一行\n第二行", "x"}, {"a\r\nb", "y"}};
    QTest::newRow("empty cells") << Rows{{"", "a", ""}, {"", "", ""}};
    QTest::newRow("Chinese, emoji, euro") << Rows{{"张伟", "😀", "€ ¥"}};
}

void tst_ClipboardHtml::roundTrip()
{
    QFETCH(Rows, rows);
    Rows expected = rows;
    for (QStringList &row : expected) {
        for (QString &cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QCOMPARE(ClipboardHtml::decode(encoded(rows)), expected);
}

// The number format "@" where Excel and LibreOffice look for it.
void tst_ClipboardHtml::cellsMarkedAsText()
{
    const QString html = encoded({{"0571", "1"}});
    QVERIFY2(html.contains(QStringLiteral("td{mso-number-format:\"\\@\"")), qPrintable(html));
    QCOMPARE(html.count(QStringLiteral("<td sdnum=\"2052;0;@\">")), 2);
    QVERIFY(html.contains(QStringLiteral("charset=utf-8")));
}

void tst_ClipboardHtml::spreadsheets_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("LibreOffice: empty cells as <br>, fonts, a cell of two lines")
        << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html><head>"
                          "<style type=\"text/css\">body,div,table,td { font-family:\"Liberation Sans\" }</style></head>"
                          "<body><table cellspacing=\"0\" border=\"0\">\n\t<colgroup span=\"3\" width=\"89\"></colgroup>\n"
                          "\t<tr>\n\t\t<td height=\"17\" align=\"left\"><font color=\"#000000\">0571</font></td>\n"
                          "\t\t<td align=\"left\"><font color=\"#000000\"><br></font></td>\n"
                          "\t\t<td align=\"left\"><font color=\"#000000\">第一行<br>第二行</font></td>\n\t</tr>\n"
                          "</table></body></html>")
        << Rows{{"0571", "", "第一行\n第二行"}};
    QTest::newRow("Excel: classes, x:str, same-cell breaks, &nbsp;")
        << QStringLiteral("<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body><!--StartFragment-->"
                          "<table border=0 cellpadding=0 cellspacing=0 width=144>\r\n"
                          " <tr height=19>\r\n  <td height=19 class=xl65 width=72 x:str>013912345678</td>\r\n"
                          "  <td class=xl65 width=72>a<br style='mso-data-placement:same-cell' />b</td>\r\n"
                          "  <td>&nbsp;</td>\r\n </tr>\r\n"
                          " <tr>\r\n  <td>Caf&eacute;</td>\r\n  <td>&#21271;&#x4EAC;</td>\r\n  <td></td>\r\n </tr>\r\n"
                          "<!--EndFragment--></table></body></html>")
        << Rows{{"013912345678", "a\nb", ""}, {"Caf&eacute;", "北京", ""}};
    QTest::newRow("a web spreadsheet: tbody, th, colspan")
        << QStringLiteral("<meta charset='utf-8'><google-sheets-html-origin><table><tbody>"
                          "<tr><th>姓名</th><th colspan=\"2\">电话</th></tr>"
                          "<tr><td>张伟</td><td><div>138</div><div>139</div></td><td>010</td></tr>"
                          "</tbody></table>")
        << Rows{{"姓名", "电话", ""}, {"张伟", "138\n139", "010"}};
    QTest::newRow("a table inside a cell is its text")
        << QStringLiteral("<table><tr><td>a<table><tr><td>x</td></tr></table></td><td>b</td></tr></table>")
        << Rows{{"ax", "b"}};
    QTest::newRow("only the first table") << QStringLiteral("<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>")
                                          << Rows{{"1"}};
    QTest::newRow("source line breaks are blanks")
        << QStringLiteral("<table><tr><td>\n  Li\n  Na\n</td></tr></table>") << Rows{{"Li Na"}};
    QTest::newRow("no table") << QStringLiteral("<p>hello</p>") << Rows{};
    QTest::newRow("cut short") << QStringLiteral("<table><tr><td>a</td><td>b") << Rows{{"a", "b"}};
}

void tst_ClipboardHtml::spreadsheets()
{
    QFETCH(QString, html);
    QFETCH(Rows, rows);
    QCOMPARE(ClipboardHtml::decode(html), rows);
}

// LibreOffice reads the list's HTML with every digit: converted to CSV it
// gives the cells back as they were.
void tst_ClipboardHtml::takenAsTextByLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encoded({{"013912345678", "440106198506120017", "1980-02-29", "3/4", "=1+1", "1e5"}}).toUtf8());
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--infilter=HTML (StarCalc)"),
                            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"),
                            QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(process.waitForFinished(120000));
    QFile csv(dir.filePath(QStringLiteral("cells.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), process.readAll().constData());
    QCOMPARE(QString::fromUtf8(csv.readAll()).trimmed(),
             QStringLiteral("\"013912345678\",\"440106198506120017\",\"1980-02-29\",\"3/4\",\"=1+1\",\"1e5\""));
}

QTEST_APPLESS_MAIN(tst_ClipboardHtml)
#include "tst_clipboardhtml.moc"
