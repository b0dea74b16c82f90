#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/XlsxFormat.h"

#include "ImportReads.h"
#include "RowsTestSupport.h"
#include "WorkbookReadBack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/core/ProgramError.h"

// The workbook export, read back by the spreadsheets themselves: each
// converts it to CSV, and every cell must come back exactly as the list
// holds it (leading zeros, 18-digit numbers, text that looks like a number,
// a date or a formula).

namespace {

using namespace ContactField;

std::vector<PackedRow> tricky()
{
    QStringList first;
    for (int field = 0; field < Count; ++field)
        first << QString();
    first[FamilyName] = QStringLiteral("张");
    first[GivenName] = QStringLiteral("伟");
    first[WorkPhone] = QStringLiteral("0571-88886666");
    first[HomePhone] = QStringLiteral("057188886666");
    first[Mobile] = QStringLiteral("013912345678");
    first[Fqq] = QStringLiteral("00012345");
    first[Email] = QStringLiteral("zhang.wei@example.cn");
    first[Street] = QStringLiteral("中关村大街1号, \"东门\"");
    first[PostalCode] = QStringLiteral("021000");
    first[Birthday] = QStringLiteral("1980-02-29");
    first[WebAddress] = QStringLiteral("http://example.cn/a,b;c");
    first[Qq] = QStringLiteral("1234567890123456");
    first[IdCard] = QStringLiteral("440106198506120017");
    first[Notes] = QStringLiteral("=1+1 😀 €");
    first[Private] = QStringLiteral("私");
    first[Category] = QStringLiteral("1e5");
    QStringList second;
    for (int field = 0; field < Count; ++field)
        second << QString();
    second[GivenName] = QStringLiteral("Zoë");
    second[IdCard] = QStringLiteral("44010619850612001X");
    second[Employer] = QStringLiteral(" Café Nord ");
    second[Mobile] = QStringLiteral("+86 138 0013 8000");
    second[Birthday] = QStringLiteral("3/4");
    second[Country] = QStringLiteral("TRUE");
    second[Notes] = QStringLiteral("第一行\n第二行");
    return {packedRow(first), packedRow(second)};
}

QStringList titles()
{
    QStringList list;
    for (int field = 0; field < Count; ++field)
        list << contactFieldTitle(field);
    return list;
}

// The CSV a converter made, read back as rows of 21 cells.
QString compareCsv(const QByteArray &csv, const std::vector<PackedRow> &rows)
{
    const HeaderTableResult table = tryParseHeaderCsv(csv);
    if (!table.error.isEmpty())
        return table.error;
    if (table.titles != titles())
        return QStringLiteral("titles: ") + table.titles.join(u'|');
    std::vector<PackedRow> read;
    for (QStringList record : table.records) {
        while (record.size() < Count)
            record << QString();
        read.push_back(packedRow(record.mid(0, Count)));
    }
    return rowsDifference(read, rows, Count);
}

QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

class tst_XlsxExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void convertedBack_data();
    void convertedBack();
    void sheetLayout();
    void tooLongACellFails();

private:
    QTemporaryDir m_dir;
    QString m_workbook;
};

void tst_XlsxExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_workbook = m_dir.filePath(QStringLiteral("contacts.xlsx"));
    QFile file(m_workbook);
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::vector<int> widths(Count, 1000);
    widths[Notes] = 2000;
    file.write(writeXlsx(tricky(), widths));
}

void tst_XlsxExport::convertedBack_data()
{
    QTest::addColumn<QString>("converter");
    QTest::newRow("gnumeric ssconvert") << "ssconvert";
    QTest::newRow("LibreOffice") << "soffice";
}

void tst_XlsxExport::convertedBack()
{
    QFETCH(QString, converter);
    if (!WorkbookReadBack::installed(converter))
        QSKIP(qPrintable(converter + QStringLiteral(" is not installed")));
    QString error;
    const QByteArray csv = WorkbookReadBack::toCsv(converter, m_workbook, m_dir.path(), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString difference = compareCsv(csv, tricky());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A bold header that stays in view, text-formatted columns as wide as the
// grid's.
void tst_XlsxExport::sheetLayout()
{
    const QString script = QStringLiteral(R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
sheet = z.read('xl/worksheets/sheet1.xml').decode()
styles = z.read('xl/styles.xml').decode()
print('frozen' if re.search(r'<pane ySplit="1"[^>]*state="frozen"', sheet) else 'not frozen')
print(' '.join(re.findall(r'<col [^>]*width="([0-9.]+)"', sheet)))
print('bold' if '<b/>' in styles else 'no bold')
print('text' if 'formatCode="@"' in styles or 'numFmtId="49"' in styles else 'no text format')
)py");
    QProcess python;
    python.start(systemPython(), {QStringLiteral("-c"), script, m_workbook});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("frozen"));
    const QStringList widths = lines.value(1).split(u' ', Qt::SkipEmptyParts);
    QVERIFY2(!widths.isEmpty(), qPrintable(lines.value(1)));
    QCOMPARE(widths.size(), qsizetype(Count));
    QVERIFY2(widths[Notes].toDouble() > widths[FamilyName].toDouble(), qPrintable(lines.value(1))); // as in the grid
    QCOMPARE(lines.value(2), QStringLiteral("bold"));
    QCOMPARE(lines.value(3), QStringLiteral("text"));
}

// No cell is cut to fit.
void tst_XlsxExport::tooLongACellFails()
{
    QStringList cells;
    for (int field = 0; field < Count; ++field)
        cells << QString();
    cells[Notes] = QString(40000, u'长');
    try {
        writeXlsx(std::vector<PackedRow>{packedRow(cells)}, {});
        QFAIL("a 40 000-character cell was written");
    } catch (const ProgramError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("备注")), qPrintable(error.message()));
    }
}

QTEST_APPLESS_MAIN(tst_XlsxExport)
#include "tst_xlsxexport.moc"
