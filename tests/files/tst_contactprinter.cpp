#include "files/ContactPrinter.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A contact of 21 cells with the printed columns filled in from `number`.
PackedRow contact(int number, const QString &note = {})
{
    QStringList cells(21);
    cells[0] = QStringLiteral("联系人%1").arg(number, 3, 10, QLatin1Char('0'));      // 姓(名)
    cells[3] = QStringLiteral("公司%1").arg(number);                                // 单位
    cells[4] = QStringLiteral("010-6%1").arg(number, 6, 10, QLatin1Char('0'));      // 单位电话
    cells[6] = QStringLiteral("139%1").arg(number, 8, 10, QLatin1Char('0'));        // 手机
    cells[8] = QStringLiteral("u%1@example.cn").arg(number);                        // E-mail
    cells[9] = note.isEmpty() ? QStringLiteral("北京市%1号").arg(number) : note;     // 地址
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}

// The text of each page of a PDF, as pdftotext -layout reads it.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString withoutSpaces(QString text)
{
    return text.remove(u' ');
}

// pdffonts' table: one line per font, whether it is embedded in the column "emb".
QStringList fontLines(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdffonts"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(2); // the titles and the rule under them
}

} // namespace

// The printed list, rendered to PDF and read back as text: every chosen
// cell of every contact on its page, in order, with the name and date on
// top, the header row on every page and the page numbers at the bottom.
class tst_ContactPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void threePages_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("contacts");
        QTest::newRow("portrait") << false << 130;
        QTest::newRow("landscape") << true << 85;
    }

    void threePages()
    {
        QFETCH(bool, landscape);
        QFETCH(int, contacts);
        std::vector<PackedRow> rows;
        for (int i = 1; i <= contacts; ++i)
            rows.push_back(contact(i));
        const ContactPrinter printer({QStringLiteral("客户名单"), QStringLiteral("2026-12-25"), {}}, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        int printed = 0;
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            QCOMPARE(printer.pageCount(writer), 3);
            printed = printer.print(writer);
        }
        QCOMPARE(printed, 3);

        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 3);
        int next = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &page = pages[p];
            const QString where = QStringLiteral("page %1").arg(p + 1);
            QVERIFY2(page.contains(QStringLiteral("客户名单")) && page.contains(QStringLiteral("2026-12-25")), qPrintable(where));
            // pdftotext drops the narrow spaces around the numbers.
            QVERIFY2(withoutSpaces(page).contains(QStringLiteral("第%1页共3页").arg(p + 1)), qPrintable(where));
            // The header row, in the default columns' order.
            const QStringList titles{"姓(名)", "手机", "单位电话", "E-mail", "单位", "地址"};
            qsizetype at = 0;
            for (const QString &title : titles) {
                at = page.indexOf(title, at);
                QVERIFY2(at >= 0, qPrintable(where + u' ' + title));
            }
            // Each contact's cells on one line, in column order; the contacts
            // in list order, going on from the page before.
            const QStringList lines = page.split(u'\n');
            int onPage = 0;
            for (const QString &line : lines) {
                if (!line.contains(QStringLiteral("联系人")))
                    continue;
                const QString name = QStringLiteral("联系人%1").arg(next, 3, 10, QLatin1Char('0'));
                const QStringList cells{name, QStringLiteral("139%1").arg(next, 8, 10, QLatin1Char('0')),
                                        QStringLiteral("010-6%1").arg(next, 6, 10, QLatin1Char('0')),
                                        QStringLiteral("u%1@example.cn").arg(next), QStringLiteral("公司%1").arg(next),
                                        QStringLiteral("北京市%1号").arg(next)};
                qsizetype column = 0;
                for (const QString &cell : cells) {
                    column = line.indexOf(cell, column);
                    QVERIFY2(column >= 0, qPrintable(where + QStringLiteral(": ") + cell + QStringLiteral(" in ") + line));
                    column += cell.size();
                }
                ++next;
                ++onPage;
            }
            QVERIFY2(onPage > 10, qPrintable(where));
        }
        QCOMPARE(next, contacts + 1);

        // The Chinese text is in a font the file carries with it.
        const QStringList fonts = fontLines(path);
        QVERIFY(!fonts.isEmpty());
        for (const QString &font : fonts) {
            const QStringList fields = font.split(u' ', Qt::SkipEmptyParts);
            // name type [type2] encoding emb sub uni object ID: emb is the 5th from the end
            QVERIFY2(fields.size() >= 7 && fields[fields.size() - 5] == QLatin1String("yes"), qPrintable(font));
        }
    }

    // A cell wider than its column wraps inside it; nothing of it is lost.
    void longCellsWrap()
    {
        const QString address = QStringLiteral("浙江省杭州市西湖区文三路一百二十八号电子信息大厦十七层一七零八室");
        const ContactPrinter printer({QStringLiteral("名单"), QStringLiteral("2026-01-01"), {1, 10}},
                                     {contact(1, address)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wrap.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            // Two narrow-ish columns: 地址 gets most of the width, not all it needs.
            QCOMPARE(printer.print(writer), 1);
        }
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QString joined;
        for (const QString &line : pages[0].split(u'\n')) {
            QString rest = line;
            rest.remove(QStringLiteral("联系人001"));
            joined += rest.trimmed();
        }
        QVERIFY2(joined.contains(address), qPrintable(pages[0]));
    }

    void chosenColumns()
    {
        const ContactPrinter printer({QStringLiteral("名单"), QStringLiteral("2026-01-01"), {7, 1}}, {contact(5)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("columns.pdf"));
        {
            QPdfWriter writer(path);
            QCOMPARE(printer.print(writer), 1);
        }
        const QString page = pdfPages(path).value(0);
        QVERIFY(page.indexOf(QStringLiteral("手机")) < page.indexOf(QStringLiteral("姓(名)")));
        QVERIFY(page.indexOf(QStringLiteral("13900000005")) < page.indexOf(QStringLiteral("联系人005")));
        QVERIFY(!page.contains(QStringLiteral("公司5")));
    }

    void emptyListIsOnePage()
    {
        const ContactPrinter printer({QStringLiteral("空"), QStringLiteral("2026-01-01"), {}}, {});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.pdf"));
        {
            QPdfWriter writer(path);
            QCOMPARE(printer.print(writer), 1);
        }
        QVERIFY(withoutSpaces(pdfPages(path).value(0)).contains(QStringLiteral("第1页共1页")));
    }

    void columnTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("column");
        QTest::newRow("姓(名)") << "姓(名)" << 1;
        QTest::newRow("E-mail") << "E-mail" << 9;
        QTest::newRow("分类项") << "分类项" << 21;
        QTest::newRow("unknown") << "电子邮件" << 0;
    }

    void columnTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, column);
        QCOMPARE(ContactPrinter::columnOfTitle(title), column);
        if (column > 0)
            QCOMPARE(ContactPrinter::columnTitle(column), title);
    }
};

QTEST_MAIN(tst_ContactPrinter)
#include "tst_contactprinter.moc"
