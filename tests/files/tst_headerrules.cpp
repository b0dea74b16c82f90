#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderRules.h"

#include <QFile>
#include <QMap>
#include <QTest>

// The rules that say where the columns of other programs' exports go: each
// rule reachable by its title, each program's export (one record, written
// from the program's documented column list) landing field by field, and the
// readings (fillers, several values in a cell, labels, dates, addresses in
// parts) one by one.

namespace {

using namespace ContactField;
using Cells = QMap<QString, QString>; // column title -> text; columns not named are empty

QByteArray programFile(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The difference between a contact and the cells it should hold, or empty.
QString cellsDifference(const PackedRow &row, const Cells &expected)
{
    QStringList differences;
    for (const QString &title : expected.keys()) {
        bool known = false;
        for (int field = 0; field < Count; ++field)
            known = known || contactFieldTitle(field) == title;
        if (!known)
            differences << QStringLiteral("no column %1").arg(title);
    }
    for (int field = 0; field < Count; ++field) {
        const QString title = contactFieldTitle(field);
        const QString want = expected.value(title);
        const QString got = row.cell(field).toString();
        if (got != want)
            differences << QStringLiteral("%1: got \"%2\", want \"%3\"").arg(title, got, want);
    }
    return differences.join(QStringLiteral("; "));
}

std::vector<PackedRow> imported(const QByteArray &bytes, std::vector<int> mapping = {})
{
    const HeaderTable table = parseHeaderCsv(bytes);
    if (mapping.empty())
        mapping = guessHeaderMapping(table.titles);
    return mapHeaderRecords(table, mapping);
}

} // namespace

class tst_HeaderRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRuleIsReached_data();
    void everyRuleIsReached();
    void programs_data();
    void programs();
    void readings_data();
    void readings();
    void userChoiceIsPlainText_data();
    void userChoiceIsPlainText();
    void wideHeader();
};

void tst_HeaderRules::everyRuleIsReached_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < headerRules().size(); ++i)
        QTest::newRow(QString::fromUtf16(headerRules()[i].title).toUtf8().constData()) << int(i);
}

// No rule is hidden behind another whose title reads the same.
void tst_HeaderRules::everyRuleIsReached()
{
    QFETCH(int, index);
    const HeaderRule &rule = headerRules()[size_t(index)];
    QCOMPARE(headerRuleFor(QString::fromUtf16(rule.title)), &rule);
    QCOMPARE(guessHeaderTarget(QString::fromUtf16(rule.title).toUpper()), rule.target);
}

void tst_HeaderRules::programs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Cells>("contact");

    QTest::newRow("Outlook, English titles")
        << "outlook-english.csv"
        << Cells{{"姓(名)", "Smith"},
                 {"名(英文名)", "John Q"},
                 {"职位", "Sales Manager"},
                 {"单位", "Contoso Ltd."},
                 {"单位电话", "206-555-0100"},
                 {"家庭电话", "425-555-0111"},
                 {"手机", "425-555-0122"},
                 {"E-mail", "john@contoso.com"},
                 {"地址", "1 Main St, Suite 5"},
                 {"城市", "Seattle"},
                 {"省(州)", "WA"},
                 {"邮编", "98101"},
                 {"国家", "United States"},
                 {"生日", "1979-02-28"},
                 {"网址", "http://contoso.com/john"},
                 {"身份证", "123-45-6789"},
                 {"分类项", "Customers;VIP"},
                 {"备注", "Met at the fair\nCall in May\nTitle: Dr.\nSuffix: Jr.\nDepartment: Sales\n"
                          "Business Fax: 206-555-0199\nE-mail Display Name: John Smith (john@contoso.com)\n"
                          "Home Address: 12 Home Rd, Redmond, WA 98052, United States"}};
    QTest::newRow("Outlook, Chinese titles")
        << "outlook-chinese.csv"
        << Cells{{"姓(名)", "张"},
                 {"名(英文名)", "伟"},
                 {"职位", "经理"},
                 {"单位", "亐华科技"},
                 {"单位电话", "0755-8888 0000"},
                 {"家庭电话", "010-6666 0000"},
                 {"手机", "13800138000"},
                 {"E-mail", "zhang.wei@example.cn"},
                 {"地址", "中国广东省深圳市科技园路1号"},
                 {"邮编", "518057"},
                 {"生日", "1980-02-29"},
                 {"网址", "http://example.cn"},
                 {"身份证", "110108198002290017"},
                 {"分类项", "同事;VIP"},
                 {"备注", "第一行\n第二行\n部门: 研发部\n商务传真: 0755-8888 0001\n商务电话 2: 0755-8888 0002\n"
                          "电子邮件显示名称: 张伟 (zhang.wei@example.cn)\n住宅地址: 中国北京市朝阳路2号 100020"}};
    QTest::newRow("Google")
        << "google.csv"
        << Cells{{"姓(名)", "张"},
                 {"名(英文名)", "伟"},
                 {"职位", "经理"},
                 {"单位", "亐华科技"},
                 {"单位电话", "010-6234 5678"},
                 {"手机", "138 0013 8000"},
                 {"E-mail", "zw@example.cn"},
                 {"地址", "科技园路1号"},
                 {"城市", "深圳"},
                 {"省(州)", "广东"},
                 {"邮编", "518057"},
                 {"国家", "中国"},
                 {"生日", "--05-20"},
                 {"网址", "https://example.cn"},
                 {"分类项", "同事"},
                 {"备注", "备注\nPhonetic First Name: Wei\nPhonetic Last Name: Zhang\nNickname: 小张\n"
                          "Organization Department: 研发部\nE-mail 2 - Value: zw@home.cn\nMobile: 139 0000 1111\n"
                          "Work Fax: 010-6234 5679"}};
    QTest::newRow("Thunderbird")
        << "thunderbird.csv"
        << Cells{{"姓(名)", "Li"},
                 {"名(英文名)", "Na"},
                 {"职位", "Engineer"},
                 {"单位", "Example Co"},
                 {"单位电话", "+86 10 6000 0001"},
                 {"手机", "+86 139 0000 0002"},
                 {"E-mail", "li.na@example.com"},
                 {"地址", "5 Work Rd"},
                 {"城市", "Beijing"},
                 {"省(州)", "Beijing"},
                 {"邮编", "100080"},
                 {"国家", "China"},
                 {"生日", "1985-06-12"},
                 {"网址", "https://li.example.com"},
                 {"备注", "note\nFax Number: +86 10 6000 0009"}};
}

void tst_HeaderRules::programs()
{
    QFETCH(QString, file);
    QFETCH(Cells, contact);
    const std::vector<PackedRow> rows = imported(programFile(file));
    QCOMPARE(rows.size(), size_t(1));
    const QString difference = cellsDifference(rows[0], contact);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_HeaderRules::readings_data()
{
    QTest::addColumn<QByteArray>("csv"); // a header and one record
    QTest::addColumn<Cells>("contact");

    // Fillers: what a program writes for "nothing" is nothing.
    QTest::newRow("Outlook's empty birthday") << QByteArray("Last Name,Birthday\r\nSmith,0/0/00\r\n")
                                              << Cells{{"姓(名)", "Smith"}};
    QTest::newRow("Outlook's empty anniversary") << QByteArray("Last Name,Anniversary\r\nSmith,0/0/00\r\n")
                                                 << Cells{{"姓(名)", "Smith"}};
    QTest::newRow("a real anniversary, as a date") << QByteArray("Last Name,Anniversary\r\nSmith,6/12/2001\r\n")
                                                   << Cells{{"姓(名)", "Smith"}, {"备注", "Anniversary: 2001-06-12"}};
    QTest::newRow("Gender: Unspecified") << QByteArray("Last Name,Gender\r\nSmith,Unspecified\r\n")
                                         << Cells{{"姓(名)", "Smith"}};
    QTest::newRow("Gender: Male is kept") << QByteArray("Last Name,Gender\r\nSmith,Male\r\n")
                                          << Cells{{"姓(名)", "Smith"}, {"备注", "Gender: Male"}};
    QTest::newRow("Priority and Sensitivity: Normal")
        << QByteArray("Last Name,Priority,Sensitivity\r\nSmith,Normal,Normal\r\n") << Cells{{"姓(名)", "Smith"}};
    QTest::newRow("Private: False") << QByteArray("Last Name,Private\r\nSmith,False\r\n") << Cells{{"姓(名)", "Smith"}};
    QTest::newRow("Private: True sets 私") << QByteArray("Last Name,Private\r\nSmith,True\r\n")
                                          << Cells{{"姓(名)", "Smith"}, {"私", "私"}};
    QTest::newRow("性别: 未指定, 优先级 and 敏感度: 普通, 私有: False")
        << QString("姓,性别,优先级,敏感度,私有,纪念日\r\n张,未指定,普通,普通,False,0/0/00\r\n").toUtf8()
        << Cells{{"姓(名)", "张"}};
    QTest::newRow("私有: True") << QString("姓,私有\r\n张,True\r\n").toUtf8() << Cells{{"姓(名)", "张"}, {"私", "私"}};

    // Outlook's two titles.
    QTest::newRow("Title is the honorific, Job Title the job")
        << QByteArray("Title,Last Name,Job Title\r\nMr.,Smith,Engineer\r\n")
        << Cells{{"姓(名)", "Smith"}, {"职位", "Engineer"}, {"备注", "Title: Mr."}};

    // Google: several values in a cell, labels, faxes.
    QTest::newRow("several numbers: the first to its column, the others to 备注")
        << QByteArray("Name,Phone 1 - Type,Phone 1 - Value\r\nLi Na,Mobile,138 0013 8000 ::: 139 0000 1111\r\n")
        << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}, {"手机", "138 0013 8000"}, {"备注", "Mobile: 139 0000 1111"}};
    QTest::newRow("several e-mail addresses")
        << QByteArray("Name,E-mail 1 - Value\r\nLi Na,a@x.cn ::: b@x.cn\r\n")
        << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}, {"E-mail", "a@x.cn"}, {"备注", "E-mail 1 - Value: b@x.cn"}};
    QTest::newRow("system labels never reach 分类项")
        << QByteArray("Name,Group Membership\r\nLi Na,* myContacts ::: * starred\r\n")
        << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}};
    QTest::newRow("own labels do") << QByteArray("Name,Labels\r\nLi Na,* myContacts ::: Family ::: VIP\r\n")
                                   << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}, {"分类项", "Family,VIP"}};
    QTest::newRow("a fax by its type goes to 备注")
        << QByteArray("Name,Phone 1 - Type,Phone 1 - Value\r\nLi Na,Work Fax,010-1\r\n")
        << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}, {"备注", "Work Fax: 010-1"}};
    QTest::newRow("a pager by its type goes to 备注")
        << QByteArray("Name,Phone 1 - Type,Phone 1 - Value\r\nLi Na,Pager,010-2\r\n")
        << Cells{{"姓(名)", "Na"}, {"名(英文名)", "Li"}, {"备注", "Pager: 010-2"}};
    QTest::newRow("fax columns go to 备注")
        << QString("姓,Business Fax,Home Fax,传真,商务传真\r\n张,1,2,3,4\r\n").toUtf8()
        << Cells{{"姓(名)", "张"}, {"备注", "Business Fax: 1\nHome Fax: 2\n传真: 3\n商务传真: 4"}};

    // Thunderbird's birthday in three columns.
    QTest::newRow("birth year, month and day")
        << QByteArray("Last Name,Birth Year,Birth Month,Birth Day\r\nLi,1985,6,12\r\n")
        << Cells{{"姓(名)", "Li"}, {"生日", "1985-06-12"}};
    QTest::newRow("birth month and day without a year")
        << QByteArray("Last Name,Birth Year,Birth Month,Birth Day\r\nLi,,6,12\r\n")
        << Cells{{"姓(名)", "Li"}, {"生日", "--06-12"}};
    QTest::newRow("a birth year alone is kept in 备注")
        << QByteArray("Last Name,Birth Year,Birth Month,Birth Day\r\nLi,1985,,\r\n")
        << Cells{{"姓(名)", "Li"}, {"备注", "Birth Year: 1985"}};
    QTest::newRow("no such day: the parts are kept in 备注")
        << QByteArray("Last Name,Birth Year,Birth Month,Birth Day\r\nLi,1985,2,30\r\n")
        << Cells{{"姓(名)", "Li"}, {"备注", "Birth Year: 1985\nBirth Month: 2\nBirth Day: 30"}};

    // Dates.
    QTest::newRow("an ISO date stays") << QByteArray("Last Name,Birthday\r\nLi,1980-02-29\r\n")
                                       << Cells{{"姓(名)", "Li"}, {"生日", "1980-02-29"}};
    QTest::newRow("a year-less date of a phone") << QByteArray("Last Name,Birthday\r\nLi,1604-05-20\r\n")
                                                 << Cells{{"姓(名)", "Li"}, {"生日", "--05-20"}};
    QTest::newRow("a text that is no date stays") << QByteArray("Last Name,Birthday\r\nLi,spring\r\n")
                                                  << Cells{{"姓(名)", "Li"}, {"生日", "spring"}};

    // Addresses in parts.
    QTest::newRow("a home address when there is no business one")
        << QString("姓,商务地址 街道,住宅地址 街道,住宅地址 市/县,住宅地址 省/市/自治区,住宅地址 邮政编码\r\n"
                   "张,,人民路3号,杭州市,浙江省,310000\r\n").toUtf8()
        << Cells{{"姓(名)", "张"}, {"地址", "浙江省杭州市人民路3号"}, {"邮编", "310000"}};
    QTest::newRow("a street that already names its city")
        << QString("姓,商务地址 街道,商务地址 市/县,商务地址 省/市/自治区\r\n张,北京市朝阳区建国路1号,北京市,北京市\r\n").toUtf8()
        << Cells{{"姓(名)", "张"}, {"地址", "北京市朝阳区建国路1号"}};
    QTest::newRow("a second Google address goes to 备注")
        << QByteArray("Last Name,Address 1 - Street,Address 1 - City,Address 2 - Street,Address 2 - City\r\n"
                      "Li,1 A Rd,Beijing,2 B Rd,Tianjin\r\n")
        << Cells{{"姓(名)", "Li"}, {"地址", "1 A Rd"}, {"城市", "Beijing"}, {"备注", "Address 2: 2 B Rd, Tianjin"}};

    // Line breaks and names.
    QTest::newRow("line breaks in a cell become LF")
        << QByteArray("Last Name,Notes\r\nLi,\"a\r\nb\rc\"\r\n") << Cells{{"姓(名)", "Li"}, {"备注", "a\nb\nc"}};
    QTest::newRow("a middle name follows the given name")
        << QByteArray("First Name,Middle Name,Last Name\r\nJohn,Quincy,Adams\r\n")
        << Cells{{"姓(名)", "Adams"}, {"名(英文名)", "John Quincy"}};
}

void tst_HeaderRules::readings()
{
    QFETCH(QByteArray, csv);
    QFETCH(Cells, contact);
    const std::vector<PackedRow> rows = imported(csv);
    QCOMPARE(rows.size(), size_t(1));
    const QString difference = cellsDifference(rows[0], contact);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_HeaderRules::userChoiceIsPlainText_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("target");
    QTest::addColumn<Cells>("contact");

    const QByteArray chinese = QString("姓,商务地址 街道,商务地址 市/县\r\n张,人民路3号,杭州市\r\n").toUtf8();
    QTest::newRow("a city part sent to 城市") << chinese << 2 << int(City)
                                              << Cells{{"姓(名)", "张"}, {"地址", "人民路3号"}, {"城市", "杭州市"}};
    QTest::newRow("a filler taken as text where the user sends it")
        << QByteArray("Last Name,Gender\r\nSmith,Unspecified\r\n") << 1 << int(JobTitle)
        << Cells{{"姓(名)", "Smith"}, {"职位", "Unspecified"}};
    QTest::newRow("labels sent to 备注 as they are")
        << QByteArray("Last Name,Labels\r\nLi,* myContacts ::: VIP\r\n") << 1 << int(HeaderTarget::Note)
        << Cells{{"姓(名)", "Li"}, {"备注", "Labels: * myContacts ::: VIP"}};
}

// The dialog lets the user send any column anywhere; what the rule would
// have read into it then does not apply.
void tst_HeaderRules::userChoiceIsPlainText()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, column);
    QFETCH(int, target);
    QFETCH(Cells, contact);
    const HeaderTable table = parseHeaderCsv(csv);
    std::vector<int> mapping = guessHeaderMapping(table.titles);
    mapping[size_t(column)] = target;
    const std::vector<PackedRow> rows = mapHeaderRecords(table, mapping);
    QCOMPARE(rows.size(), size_t(1));
    const QString difference = cellsDifference(rows[0], contact);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Ten thousand columns, each a numbered value with its type beside it: every
// value lands, in order, and none is taken for another's.
void tst_HeaderRules::wideHeader()
{
    constexpr int kPairs = 5000;
    QStringList titles{QStringLiteral("Last Name")};
    QStringList values{QStringLiteral("Li")};
    for (int i = 1; i <= kPairs; ++i) {
        titles << QStringLiteral("Phone %1 - Type").arg(i) << QStringLiteral("Phone %1 - Value").arg(i);
        values << (i == 1 ? QStringLiteral("Mobile") : QStringLiteral("Custom %1").arg(i)) << QString::number(i);
    }
    const QByteArray csv = (titles.join(u',') + QStringLiteral("\r\n") + values.join(u',') + QStringLiteral("\r\n")).toUtf8();
    const std::vector<PackedRow> rows = imported(csv);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].cell(Mobile).toString(), QStringLiteral("1"));
    const QStringList notes = rows[0].cell(Notes).toString().split(u'\n');
    QCOMPARE(notes.size(), kPairs - 1);
    QCOMPARE(notes.first(), QStringLiteral("Custom 2: 2"));
    QCOMPARE(notes.last(), QStringLiteral("Custom %1: %1").arg(kPairs));
}

QTEST_APPLESS_MAIN(tst_HeaderRules)
#include "tst_headerrules.moc"
