#include <QStringDecoder>
#include "TestFiles.h"

#include "app/CommandLineConverter.h"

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
        for (const QString &format : {"pdf", "vcf", "csv", "tab"}) {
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
        } else {
            text = QString::fromUtf8(readFile(written));
            if (format != QLatin1String("vcf")) // our own files are GB18030
                text = QStringDecoder("GB18030").decode(readFile(written));
        }
        QVERIFY2(text.contains(expected), qPrintable(text));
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
