#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/TransferEncoding.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

// The encoding of a CSV file from another program: guessed, chosen, and the
// bytes a choice cannot read counted before anything is imported.

namespace {

using namespace ContactField;

QByteArray programFile(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

Q_DECLARE_METATYPE(TransferEncoding)

class tst_TransferEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detect_data();
    void detect();
    void chosenEncoding_data();
    void chosenEncoding();
};

void tst_TransferEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TransferEncoding>("encoding");

    const QString chinese = QStringLiteral("姓名,手机,单位\r\n张伟,013800138000,北京亐华科技有限公司\r\n李娜,13900000000,上海\r\n");
    QTest::newRow("Outlook, Western, Windows-1252") << programFile("outlook-western-1252.csv") << TransferEncoding::Windows1252;
    QTest::newRow("Big5") << programFile("contacts-big5.csv") << TransferEncoding::Big5;
    QTest::newRow("GB18030") << encoded("GB18030", chinese) << TransferEncoding::Gb18030;
    QTest::newRow("Outlook, Chinese, GB18030") << programFile("outlook-chinese.csv") << TransferEncoding::Gb18030;
    QTest::newRow("UTF-8") << chinese.toUtf8() << TransferEncoding::Utf8;
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + chinese.toUtf8() << TransferEncoding::Utf8;
    QTest::newRow("UTF-16 with a mark") << "\xFF\xFE" + encoded("UTF-16LE", chinese) << TransferEncoding::Utf16;
    QTest::newRow("UTF-16 without one") << encoded("UTF-16LE", QStringLiteral("Name,Phone\r\nLi Na,1\r\n"))
                                        << TransferEncoding::Utf16;
    QTest::newRow("Western accents beside ASCII") << encoded("windows-1252", QStringLiteral("Name\r\nMüller\r\n"))
                                                  << TransferEncoding::Windows1252;
}

void tst_TransferEncoding::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TransferEncoding, encoding);
    QCOMPARE(transferEncodingName(detectTransferEncoding(bytes)), transferEncodingName(encoding));
}

void tst_TransferEncoding::chosenEncoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TransferEncoding>("encoding");
    QTest::addColumn<int>("invalidLine"); // the first line with bytes the encoding cannot read; 0 when none
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");    // that field of the first contact

    QTest::newRow("Windows-1252 as Windows-1252") << "outlook-western-1252.csv" << TransferEncoding::Windows1252 << 0
                                                  << int(Employer) << "Café Nord";
    QTest::newRow("its given name") << "outlook-western-1252.csv" << TransferEncoding::Windows1252 << 0 << int(GivenName)
                                    << "Zoë";
    QTest::newRow("Windows-1252 as UTF-8: warned") << "outlook-western-1252.csv" << TransferEncoding::Utf8 << 2
                                                   << int(FamilyName) << "M\uFFFDller";
    QTest::newRow("Windows-1252 as GB18030: warned") << "outlook-western-1252.csv" << TransferEncoding::Gb18030 << 2
                                                     << int(City) << "Z黵ich";
    QTest::newRow("Big5 as Big5") << "contacts-big5.csv" << TransferEncoding::Big5 << 0 << int(Employer)
                                  << "臺灣資訊股份有限公司";
    QTest::newRow("Big5, the name split") << "contacts-big5.csv" << TransferEncoding::Big5 << 0 << int(GivenName) << "大文";
    // Its titles unread, every column goes to 备注; the number is there.
    QTest::newRow("Big5 as UTF-8: warned") << "contacts-big5.csv" << TransferEncoding::Utf8 << 1 << int(Notes)
                                           << "0912345678";
}

void tst_TransferEncoding::chosenEncoding()
{
    QFETCH(QString, file);
    QFETCH(TransferEncoding, encoding);
    QFETCH(int, invalidLine);
    QFETCH(int, field);
    QFETCH(QString, text);
    const DecodedTransferText decoded = decodeTransferText(programFile(file), encoding);
    QCOMPARE(decoded.firstInvalidLine, invalidLine);
    QCOMPARE(decoded.invalid > 0, invalidLine > 0);
    const HeaderTable table = parseHeaderCsvText(decoded.text); // throws if it cannot be read
    const std::vector<PackedRow> rows = mapHeaderRecords(table, guessHeaderMapping(table.titles));
    QVERIFY(!rows.empty());
    if (field == Notes)
        QVERIFY2(rows[0].cell(field).contains(text), qPrintable(rows[0].cell(field).toString()));
    else
        QCOMPARE(rows[0].cell(field).toString(), text);
}

QTEST_APPLESS_MAIN(tst_TransferEncoding)
#include "tst_transferencoding.moc"
