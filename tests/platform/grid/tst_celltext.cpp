#include <QRegularExpression>
#include "MainWindowFixture.h"

#include "platform/grid/CellText.h"
#include "platform/grid/FlexGrid.h"

#include <QFontMetrics>
#include <QTest>

// What a cell shows of its text at the window's designed column widths, in
// the grid's own font: the whole text when it fits, otherwise a beginning of
// it that ends in "…", and for a text of several lines its first line and ¶.
class tst_CellText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void designedWidths_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // whole, elided, lines

        QTest::newRow("a name in 姓(名)") << 1 << "张伟" << "whole";
        QTest::newRow("a 17-digit 身份证 in 邮编") << 13 << "11010519491231002X" << "elided";
        QTest::newRow("邮编 100000 in 邮编") << 13 << "100000" << "elided";
        QTest::newRow("a mark in the narrow 私") << 20 << "私人" << "elided";
        QTest::newRow("a phone in 单位电话") << 5 << "0571-8765432" << "elided";
        QTest::newRow("a short phone in 单位电话") << 5 << "87654321" << "whole";
        QTest::newRow("a phone with extension in 单位电话") << 5 << "0571-87654321 转 8021" << "elided";
        QTest::newRow("a long note in 备注") << 19 << QString(3000, u'备') << "elided";
        QTest::newRow("two short lines in 地址") << 10 << "北京市\n海淀区" << "lines";
        QTest::newRow("CR LF lines in 地址") << 10 << "北京市\r\n海淀区" << "lines";
        QTest::newRow("a long first line in 城市") << 11 << "乌鲁木齐市天山区\n新疆" << "lines";
        QTest::newRow("an empty first line in 地址") << 10 << "\n海淀区" << "lines";
    }

    void designedWidths()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        FlexGrid &grid = m_fx.grid();
        const QFontMetrics metrics = grid.fontMetrics();
        // The cell's pixels less its grid line and the paddings of 3 and 2.
        const int width = int(grid.ColWidth(col) / m_fx.runtime().TwipsPerPixelX()) - 6;
        const QString shown = cellDisplayText(metrics, text, width);
        const QChar ellipsis(0x2026);
        // Only a lone "…" may stand out of a cell too narrow for anything.
        QVERIFY2(metrics.horizontalAdvance(shown) <= width || shown == QString(ellipsis), qPrintable(shown));
        if (kind == QLatin1String("whole")) {
            QCOMPARE(shown, text);
            return;
        }
        QString body = shown;
        if (kind == QLatin1String("lines")) {
            QVERIFY2(shown.endsWith(QChar(kMoreLinesMark)), qPrintable(shown));
            body.chop(1);
            const QString firstLine = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
            if (metrics.horizontalAdvance(firstLine + QChar(kMoreLinesMark)) <= width) {
                QCOMPARE(body, firstLine);
                return;
            }
        }
        QVERIFY2(body.endsWith(ellipsis), qPrintable(shown));
        body.chop(1);
        QVERIFY2(text.startsWith(body), qPrintable(shown));
        QVERIFY(body.size() < text.size());
    }

    // The tooltip still holds the whole text of a cell that shows a part.
    void tooltipKeepsTheWholeText()
    {
        FlexGrid &grid = m_fx.grid();
        m_fx.setContacts({{QStringLiteral("乌鲁木齐市天山区解放北路一百号")}});
        const QRect cell = *grid.cellRect(1, 1);
        QCOMPARE(grid.clippedTextAt(cell.center()), QStringLiteral("乌鲁木齐市天山区解放北路一百号"));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_CellText)
#include "tst_celltext.moc"
