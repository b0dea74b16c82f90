#include "files/format/ContactFields.h"
#include "ImportReads.h"
#include "platform/core/ProgramError.h"
#include "files/format/HeaderCsvFormat.h"

#include "RowsTestSupport.h"

#include <QStringEncoder>
#include <QTest>

// The CSV file with a header row on its own: how its bytes become records,
// which titles name which column, and how a chosen mapping fills a contact.

namespace {

using namespace ContactField;
using Records = QList<QStringList>;

Records recordsOf(const HeaderTable &table)
{
    Records records;
    for (const QStringList &record : table.records)
        records << record;
    return records;
}

QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

class tst_HeaderCsvFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsing_data();
    void parsing();
    void encodings_data();
    void encodings();
    void nulInsideUtf8();
    void refused_data();
    void refused();
    void guess_data();
    void guess();
    void mapping_data();
    void mapping();
};

void tst_HeaderCsvFormat::parsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Records>("records");

    QTest::newRow("plain, CR LF") << QByteArray("a,b\r\n1,2\r\n3,4\r\n") << QStringList{"a", "b"}
                                  << Records{{"1", "2"}, {"3", "4"}};
    QTest::newRow("no line end at the end") << QByteArray("a,b\n1,2") << QStringList{"a", "b"} << Records{{"1", "2"}};
    QTest::newRow("CR alone") << QByteArray("a,b\r1,2\r") << QStringList{"a", "b"} << Records{{"1", "2"}};
    QTest::newRow("quotes, commas, line breaks")
        << QByteArray("a,b\r\n\"x, \"\"y\"\"\",\"1\r\n2\"\r\n") << QStringList{"a", "b"} << Records{{"x, \"y\"", "1\r\n2"}};
    QTest::newRow("empty quoted field and empty fields") << QByteArray("a,b,c\r\n\"\",,\r\n,x,\r\n")
                                                          << QStringList{"a", "b", "c"} << Records{{"", "x", ""}};
    QTest::newRow("blank lines skipped") << QByteArray("a\r\n\r\n1\r\n\r\n") << QStringList{"a"} << Records{{"1"}};
    QTest::newRow("spaces kept in values, trimmed in titles")
        << QByteArray(" a , b \r\n 1 , 2 \r\n") << QStringList{"a", "b"} << Records{{" 1 ", " 2 "}};
    QTest::newRow("a quote inside an unquoted field is text") << QByteArray("a\r\nx\"y\r\n") << QStringList{"a"}
                                                               << Records{{"x\"y"}};
    QTest::newRow("tab separated") << QByteArray("a\tb\r\n1,5\t2\r\n") << QStringList{"a", "b"} << Records{{"1,5", "2"}};
    QTest::newRow("semicolon separated") << QByteArray("a;b\r\n1;2\r\n") << QStringList{"a", "b"} << Records{{"1", "2"}};
    QTest::newRow("ragged records") << QByteArray("a,b\r\n1\r\n1,2,3\r\n") << QStringList{"a", "b"}
                                    << Records{{"1"}, {"1", "2", "3"}};
}

void tst_HeaderCsvFormat::parsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    QFETCH(Records, records);
    const auto table = tryParseHeaderCsv(bytes);
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    QCOMPARE(table.titles, titles);
    QCOMPARE(recordsOf(table), records);
}

void tst_HeaderCsvFormat::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = QStringLiteral("姓名,手机\r\n张伟€\U0001F600,013800138000\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-16 LE with BOM") << "\xFF\xFE" + encoded("UTF-16LE", text);
    QTest::newRow("UTF-16 BE with BOM") << "\xFE\xFF" + encoded("UTF-16BE", text);
    QTest::newRow("GB18030") << encoded("GB18030", text);
    // Other programs' wide encodings, told by their NUL bytes.
    QTest::newRow("UTF-16 LE without BOM") << encoded("UTF-16LE", text);
    QTest::newRow("UTF-16 BE without BOM") << encoded("UTF-16BE", text);
    QTest::newRow("UTF-32 LE with BOM") << QByteArray("\xFF\xFE\0\0", 4) + encoded("UTF-32LE", text);
    QTest::newRow("UTF-32 BE with BOM") << QByteArray("\0\0\xFE\xFF", 4) + encoded("UTF-32BE", text);
    QTest::newRow("UTF-32 LE without BOM") << encoded("UTF-32LE", text);
    QTest::newRow("UTF-32 BE without BOM") << encoded("UTF-32BE", text);
}

// A NUL character in a cell of a UTF-8 file (our own export writes one so)
// is a character, not a sign of a wide encoding.
void tst_HeaderCsvFormat::nulInsideUtf8()
{
    const QString cell = QStringLiteral("张") + QChar(u'\0') + QStringLiteral("伟");
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        const HeaderTable table = parseHeaderCsv(mark + QStringLiteral("姓名,手机,地址\r\n%1,013800138000,北京市海淀区\r\n").arg(cell).toUtf8());
        QCOMPARE(table.titles, QStringList({"姓名", "手机", "地址"}));
        QCOMPARE(recordsOf(table), Records({{cell, "013800138000", QStringLiteral("北京市海淀区")}}));
    }
}

void tst_HeaderCsvFormat::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString unreadable = QStringLiteral("无法识别文件的编码（文件中有空字节）");
    QByteArray binary("\x01\0\0\xD8\x41\0\xFF\xFF\0\xDC\x00\x00\x00", 13);
    QTest::newRow("NUL bytes in no wide encoding") << binary << unreadable;
    QTest::newRow("a UTF-32 mark before other bytes") << QByteArray("\xFF\xFE\0\0\x41\0\0\x7F", 8) << unreadable;
    QTest::newRow("UTF-16 without BOM cut short by a byte")
        << encoded("UTF-16LE", QStringLiteral("姓名,手机\r\n张,1\r\n")).chopped(1) << unreadable;
    QTest::newRow("a quote never closed") << QByteArray("a,b\r\n\"1,2\r\n") << QStringLiteral("第 2 行的引号没有闭合");
    QTest::newRow("no header row") << QByteArray("") << QStringLiteral("文件中没有标题行");
}

// A file that cannot be imported is refused with the reason, never read as
// junk rows.
void tst_HeaderCsvFormat::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString thrown;
    try {
        const HeaderTable table = parseHeaderCsv(bytes);
        thrown = QStringLiteral("read: ") + table.titles.join(u'|');
    } catch (const ProgramError &error) {
        QCOMPARE(error.code(), ProgramError::FileError);
        thrown = error.message();
    }
    QCOMPARE(thrown, reason);
}

void tst_HeaderCsvFormat::encodings()
{
    QFETCH(QByteArray, bytes);
    const HeaderTable table = parseHeaderCsv(bytes);
    QCOMPARE(table.titles, QStringList({"姓名", "手机"}));
    QCOMPARE(recordsOf(table), Records({{QStringLiteral("张伟€\U0001F600"), "013800138000"}}));
}

void tst_HeaderCsvFormat::guess_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("target");

    QTest::newRow("our own title") << "名(英文名)" << int(GivenName);
    QTest::newRow("any case and spacing") << "  MOBILE   phone " << int(Mobile);
    QTest::newRow("hyphen optional") << "Email" << int(Email);
    QTest::newRow("E-mail Address") << "E-mail Address" << int(Email);
    QTest::newRow("Chinese mobile") << "移动电话" << int(Mobile);
    QTest::newRow("姓名 is split") << "姓名" << int(HeaderTarget::FullName);
    QTest::newRow("Name is split") << "Name" << int(HeaderTarget::FullName);
    QTest::newRow("Family Name") << "Family Name" << int(FamilyName);
    QTest::newRow("Business Phone") << "Business Phone" << int(WorkPhone);
    QTest::newRow("住宅电话") << "住宅电话" << int(HomePhone);
    QTest::newRow("ZIP") << "zip" << int(PostalCode);
    QTest::newRow("Group Membership") << "Group Membership" << int(Category);
    QTest::newRow("Web Page") << "Web Page" << int(WebAddress);
    QTest::newRow("QQ") << "qq" << int(Qq);
    QTest::newRow("second home phone") << "Home Phone 2" << int(HomePhone);
    QTest::newRow("type beside a value") << "Phone 3 - Type" << int(HeaderTarget::Drop);
    QTest::newRow("mail program: Primary Email") << "Primary Email" << int(Email);
    QTest::newRow("mail program: Work ZipCode") << "Work ZipCode" << int(PostalCode);
    QTest::newRow("numbered web page") << "Web Page 2" << int(WebAddress);
    QTest::newRow("家庭地址") << "家庭地址" << int(Street);
    QTest::newRow("File As repeats the name") << "File As" << int(HeaderTarget::Drop);
    QTest::newRow("unknown") << "Favourite Colour" << int(HeaderTarget::Note);
}

void tst_HeaderCsvFormat::guess()
{
    QFETCH(QString, title);
    QFETCH(int, target);
    QCOMPARE(guessHeaderTarget(title), target);
}

void tst_HeaderCsvFormat::mapping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<int>>("mapping");
    QTest::addColumn<QStringList>("contact"); // the first contact, trailing empty cells left out

    const QByteArray file("姓名,手机,昵称\r\n张伟,138,小张\r\n");
    QTest::newRow("as guessed") << file << guessHeaderMapping({"姓名", "手机", "昵称"})
                                << QStringList{"张", "伟", "", "", "", "", "138", "", "", "", "", "", "", "", "", "",
                                               "", "", "昵称: 小张"};
    QTest::newRow("a column dropped") << file << std::vector<int>{HeaderTarget::FullName, Mobile, HeaderTarget::Drop}
                                      << QStringList{"张", "伟", "", "", "", "", "138"};
    QTest::newRow("columns moved") << file << std::vector<int>{HeaderTarget::FullName, HomePhone, JobTitle}
                                   << QStringList{"张", "伟", "小张", "", "", "138"};
    QTest::newRow("two columns to one field") << QByteArray("Mobile,Cell\r\n1,2\r\n") << std::vector<int>{Mobile, Mobile}
                                              << QStringList{"", "", "", "", "", "", "1", "", "", "", "", "", "", "",
                                                             "", "", "", "", "Cell: 2"};
    QTest::newRow("whole name beside differing parts")
        << QByteArray("Name,First Name,Last Name\r\nBob Z,Robert,Zhang\r\n") << guessHeaderMapping({"Name", "First Name", "Last Name"})
        << QStringList{"Zhang", "Robert", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "Name: Bob Z"};
    QTest::newRow("whole name equal to its parts")
        << QByteArray("姓名,姓,名\r\n欧阳娜娜,欧阳,娜娜\r\n") << guessHeaderMapping({"姓名", "姓", "名"}) << QStringList{"欧阳", "娜娜"};
    QTest::newRow("fields past the header") << QByteArray("手机\r\n1,x\r\n") << std::vector<int>{Mobile}
                                            << QStringList{"", "", "", "", "", "", "1", "", "", "", "", "", "", "", "",
                                                           "", "", "", "第 2 列: x"};
}

void tst_HeaderCsvFormat::mapping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<int>, mapping);
    QFETCH(QStringList, contact);
    const HeaderTable table = parseHeaderCsv(bytes);
    const std::vector<PackedRow> rows = mapHeaderRecords(table, mapping);
    QCOMPARE(rows.size(), size_t(1));
    QStringList cells;
    for (int i = 0; i < Count; ++i)
        cells << rows[0].cell(i).toString();
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    QCOMPARE(cells, contact);
}

QTEST_APPLESS_MAIN(tst_HeaderCsvFormat)
#include "tst_headercsvformat.moc"
