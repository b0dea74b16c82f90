#include "ImportReads.h"
#include "RowsTestSupport.h"
#include "TestFiles.h"
#include "WorkbookReadBack.h"

#include "app/CommandLineConverter.h"
#include "files/format/ContactFields.h"
#include "files/format/ContactFile.h"
#include "files/format/FileKind.h"
#include "files/format/ParallelRead.h"

#include <QStringDecoder>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Two contacts as a CSV file of ours: 21 quoted fields, CR LF.
QByteArray ourCsv()
{
    QByteArray bytes;
    const QList<QStringList> rows{{"张三", "", "", "华星公司", "010-1", "", "13900000001", "", "zs@hx.cn", "北京"},
                                  {"李四", "", "", "", "", "", "13900000002"}};
    for (const QStringList &row : rows) {
        for (int i = 0; i < 21; ++i)
            bytes += (i ? "," : "") + ('"' + row.value(i).toUtf8() + '"');
        bytes += "\r\n";
    }
    return bytes;
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Cells a spreadsheet would take for numbers, dates or formulas unless the
// workbook keeps them as text.
QByteArray trickyCsv()
{
    QStringList first(21);
    first[0] = QStringLiteral("张伟");
    first[4] = QStringLiteral("0571-88886666");
    first[6] = QStringLiteral("013912345678");
    first[7] = QStringLiteral("00012345");
    first[12] = QStringLiteral("021000");
    first[14] = QStringLiteral("1980-02-29");
    first[16] = QStringLiteral("1234567890123456");
    first[17] = QStringLiteral("440106198506120017");
    first[18] = QStringLiteral("=1+1 \"引号\" 😀");
    first[20] = QStringLiteral("1e5");
    QStringList second(21);
    second[0] = QStringLiteral("Zoë");
    second[13] = QStringLiteral("TRUE");
    second[18] = QStringLiteral("第一行\n第二行");
    QByteArray bytes;
    for (const QStringList &row : {first, second}) {
        QStringList quoted;
        for (const QString &cell : row)
            quoted << u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
        bytes += QStringEncoder("GB18030").encode(quoted.join(u',')) + "\r\n";
    }
    return bytes;
}

// The rows of a converter's CSV against the rows of the list converted.
QString csvDifference(const QByteArray &csv, const std::vector<PackedRow> &rows)
{
    const HeaderTableResult table = tryParseHeaderCsv(csv);
    if (!table.error.isEmpty())
        return table.error;
    QStringList titles;
    for (int field = 0; field < 21; ++field)
        titles << contactFieldTitle(field);
    if (table.titles != titles)
        return QStringLiteral("titles: ") + table.titles.join(u'|');
    std::vector<PackedRow> read;
    for (QStringList record : table.records) {
        while (record.size() < 21)
            record << QString();
        read.push_back(packedRow(record.mid(0, 21)));
    }
    return rowsDifference(read, rows, 21);
}

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run convert(const QStringList &arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = CommandLineConverter(QStringList{QStringLiteral("fonaro")} + arguments).run(out, err);
    return run;
}

} // namespace

// fonaro --convert-to: every form from each kind of list, the output's place
// and name, the lines printed, and the failures with their exit status.
class tst_ConvertTo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        writeFile(m_dir->filePath(QStringLiteral("ours.csv")), ourCsv());
        writeFile(m_dir->filePath(QStringLiteral("google.csv")),
                  "Given Name,Family Name,Mobile Phone,E-mail Address\r\n伟,王,13700000007,ww@x.cn\r\n");
        writeFile(m_dir->filePath(QStringLiteral("phone.vcf")),
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nN:赵;敏;;;\r\nFN:赵敏\r\nTEL;TYPE=CELL:13600000006\r\nEND:VCARD\r\n");
        writeFile(m_dir->filePath(QStringLiteral("tabbed.tab")),
                  QStringLiteral("钱七\t\t\t\t\t\t13500000005\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n").toUtf8());
    }

    void forms_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // a text the output holds
        const QStringList inputs{"ours.csv", "google.csv", "phone.vcf", "tabbed.tab"};
        const QStringList names{"13900000001", "13700000007", "13600000006", "13500000005"};
        for (const char *format : {"pdf", "xlsx", "vcf", "csv", "tab"}) {
            for (qsizetype i = 0; i < inputs.size(); ++i) {
                if (inputs[i].endsWith(format))
                    continue; // the same form beside itself: a failure of its own
                QTest::addRow("%s to %s", qPrintable(inputs[i]), format) << inputs[i] << format << names[i];
            }
        }
    }

    void forms()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const QString path = m_dir->filePath(input);
        const Run run = convert({QStringLiteral("--convert-to"), format, path});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const QString written = m_dir->filePath(QFileInfo(input).completeBaseName() + u'.' + format);
        QCOMPARE(run.out, QDir::toNativeSeparators(path) + QStringLiteral(" -> ") + QDir::toNativeSeparators(written) + u'\n');
        QString text;
        if (format == QLatin1String("pdf")) {
            if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            text = pdfText(written);
        } else if (format == QLatin1String("xlsx")) {
            QVERIFY(readFile(written).startsWith("PK")); // a workbook is a zip archive
            if (!WorkbookReadBack::installed(QStringLiteral("ssconvert")))
                QSKIP("ssconvert (gnumeric) is not installed");
            QString error;
            text = QString::fromUtf8(
                WorkbookReadBack::toCsv(QStringLiteral("ssconvert"), written, m_dir->filePath("scratch"), error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            text = QString::fromUtf8(readFile(written));
            if (format != QLatin1String("vcf")) // our own files are GB18030
                text = QStringDecoder("GB18030").decode(readFile(written));
        }
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    // Every cell of the workbook as the list holds it, read back by each
    // spreadsheet program: leading zeros, long numbers, dates and formulas
    // stay text.
    void workbookReadBack_data()
    {
        QTest::addColumn<QString>("converter");
        for (const QString &converter : WorkbookReadBack::converters())
            QTest::newRow(qPrintable(converter)) << converter;
    }

    void workbookReadBack()
    {
        QFETCH(QString, converter);
        if (!WorkbookReadBack::installed(converter))
            QSKIP(qPrintable(converter + QStringLiteral(" is not installed")));
        const QString input = m_dir->filePath(QStringLiteral("tricky.csv"));
        writeFile(input, trickyCsv());
        const QString out = m_dir->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const Run run = convert({QStringLiteral("--convert-to"), QStringLiteral("xlsx"), input, QStringLiteral("--outdir"), out});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const QString workbook = QDir(out).filePath(QStringLiteral("tricky.xlsx"));
        QCOMPARE(run.out, QDir::toNativeSeparators(input) + QStringLiteral(" -> ") + QDir::toNativeSeparators(workbook)
                              + u'\n');
        QString error;
        const QByteArray csv = WorkbookReadBack::toCsv(converter, workbook, m_dir->filePath(QStringLiteral("scratch")), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString difference = csvDifference(csv, readContactFile(input, FileKind::Csv, 21));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // No grid, so the columns are as wide as a list just opened shows them.
    void workbookColumnWidths()
    {
        const QString input = m_dir->filePath(QStringLiteral("ours.csv"));
        QCOMPARE(convert({QStringLiteral("--convert-to"), QStringLiteral("xlsx"), input}).status, 0);
        const QString script = QStringLiteral(
            "import sys, zipfile, re\n"
            "sheet = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
            "print(' '.join(re.findall(r'<col [^>]*width=\"([0-9.]+)\"', sheet)))\n");
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, m_dir->filePath(QStringLiteral("ours.xlsx"))});
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QStringList widths = QString::fromUtf8(python.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(widths.size(), 21);
        QVERIFY(widths[9].toDouble() > widths[0].toDouble()); // 地址 wider than 姓(名), as on the screen
        QVERIFY(widths[19].toDouble() < widths[0].toDouble()); // 私 the narrowest
    }

    // A file with a header row converts as 导入 takes it: each value in the
    // field its title names, whatever order the titles come in.
    void headerRowFileAsImportTakesIt()
    {
        const QString out = m_dir->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString input = m_dir->filePath(QStringLiteral("google.csv"));
        QCOMPARE(convert({QStringLiteral("--convert-to"), QStringLiteral("tab"), input, QStringLiteral("--outdir"), out})
                     .status,
                 0);
        const std::vector<PackedRow> rows = readContactFile(out + QStringLiteral("/google.tab"), FileKind::Tab, 21);
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].cell(ContactField::FamilyName).toString(), QStringLiteral("王"));
        QCOMPARE(rows[0].cell(ContactField::GivenName).toString(), QStringLiteral("伟"));
        QCOMPARE(rows[0].cell(ContactField::Mobile).toString(), QStringLiteral("13700000007"));
        QCOMPARE(rows[0].cell(ContactField::Email).toString(), QStringLiteral("ww@x.cn"));
    }

    void outdirAndSeveralFiles()
    {
        const QString out = m_dir->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const Run run = convert({QStringLiteral("--convert-to=csv"), m_dir->filePath(QStringLiteral("phone.vcf")),
                                 m_dir->filePath(QStringLiteral("tabbed.tab")), QStringLiteral("--outdir"), out});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count(u'\n'), 2);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/phone.csv")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/tabbed.csv")));
    }

    void pdfColumns()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Run run = convert({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--columns"),
                                 QStringLiteral("手机,1"), QStringLiteral("--landscape"),
                                 m_dir->filePath(QStringLiteral("ours.csv"))});
        QCOMPARE(run.status, 0);
        const QString text = pdfText(m_dir->filePath(QStringLiteral("ours.pdf")));
        QVERIFY(text.indexOf(QStringLiteral("手机")) < text.indexOf(QStringLiteral("姓(名)")));
        QVERIFY(!text.contains(QStringLiteral("华星公司")));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1 is the scratch folder
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("written");
        QTest::newRow("unknown form") << QStringList{"--convert-to", "doc", "%1/ours.csv"} << 2 << "不支持转换为" << 0;
        QTest::newRow("no form") << QStringList{"--convert-to"} << 2 << "缺少值" << 0;
        QTest::newRow("no file") << QStringList{"--convert-to", "pdf"} << 2 << "没有要转换的文件" << 0;
        QTest::newRow("unknown option") << QStringList{"--convert-to", "pdf", "--fast", "%1/ours.csv"} << 2 << "--fast"
                                        << 0;
        QTest::newRow("unknown column") << QStringList{"--convert-to", "pdf", "--columns", "电话", "%1/ours.csv"} << 2
                                        << "电话" << 0;
        QTest::newRow("missing outdir") << QStringList{"--convert-to", "csv", "--outdir", "%1/nowhere", "%1/phone.vcf"}
                                        << 2 << "nowhere" << 0;
        QTest::newRow("missing file, the others still written")
            << QStringList{"--convert-to", "vcf", "%1/gone.csv", "%1/ours.csv"} << 1 << "gone.csv: 文件不存在" << 1;
        QTest::newRow("its own form beside itself") << QStringList{"--convert-to", "csv", "%1/ours.csv"} << 1
                                                    << "--outdir" << 0;
        QTest::newRow("a kind no reader takes") << QStringList{"--convert-to", "pdf", "%1/notes.txt"} << 1
                                                << "不支持的文件格式" << 0;
        QTest::newRow("a record cut short") << QStringList{"--convert-to", "vcf", "%1/cut.csv"} << 1 << "记录的中间"
                                            << 0;
        QTest::newRow("a card never ended") << QStringList{"--convert-to", "csv", "%1/open.vcf"} << 1 << "open.vcf" << 0;
        QTest::newRow("a cell no workbook cell holds, the others still written")
            << QStringList{"--convert-to", "xlsx", "%1/long.csv", "%1/ours.csv"} << 1 << "long.csv: 第 1 个联系人的“备注”"
            << 1;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(int, written);
        writeFile(m_dir->filePath(QStringLiteral("notes.txt")), "x");
        writeFile(m_dir->filePath(QStringLiteral("cut.csv")), "\"a\",\"b");
        writeFile(m_dir->filePath(QStringLiteral("open.vcf")), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\n");
        writeFile(m_dir->filePath(QStringLiteral("long.csv")),
                  "\"x\"" + QByteArray(",\"\"").repeated(17) + ",\"" + QByteArray(40000, 'a') + "\",\"\",\"\"\r\n");
        for (QString &argument : arguments)
            argument = argument.replace(QStringLiteral("%1"), m_dir->path());
        const Run run = convert(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QCOMPARE(run.out.count(u'\n'), written);
    }

    // The program itself: no window and no display needed, the status and
    // the lines as the class gives them.
    void theProgram()
    {
        QProcess fonaro;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        fonaro.setProcessEnvironment(environment);
        fonaro.start(QStringLiteral(FONARO_BINARY),
                     {QStringLiteral("--convert-to"), QStringLiteral("vcf"), m_dir->filePath(QStringLiteral("ours.csv")),
                      m_dir->filePath(QStringLiteral("gone.tab"))});
        QVERIFY(fonaro.waitForFinished(60000));
        QCOMPARE(fonaro.exitCode(), 1);
        QVERIFY(QString::fromUtf8(fonaro.readAllStandardOutput()).endsWith(QStringLiteral("ours.vcf\n")));
        QVERIFY(QString::fromUtf8(fonaro.readAllStandardError()).contains(QStringLiteral("gone.tab: 文件不存在")));
        QVERIFY(readFile(m_dir->filePath(QStringLiteral("ours.vcf"))).contains("TEL;TYPE=CELL:13900000001"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(tst_ConvertTo)
#include "tst_convertto.moc"
