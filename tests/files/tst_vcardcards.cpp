#include "files/format/ContactFields.h"
#include "files/format/VCardFormat.h"

#include "RowsTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// What cards from phones and address books hold, read into the list without
// losing a line, and the cards the list writes, as other programs need them.

namespace {

using namespace ContactField;

PackedRow rowWith(std::initializer_list<std::pair<int, QString>> cells)
{
    QStringList list;
    for (int i = 0; i < Count; ++i)
        list << QString();
    for (const auto &[field, text] : cells)
        list[field] = text;
    return packedRow(list);
}

QByteArray card(const QByteArray &lines, const QByteArray &version = "3.0")
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

// The unfolded lines of a written file.
QStringList cardLines(const QByteArray &bytes)
{
    QByteArray unfolded = bytes;
    unfolded.replace("\r\n ", "");
    return QString::fromUtf8(unfolded).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

class tst_VCardCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data();
    void reading();
    void groups();
    void writing_data();
    void writing();
    void uids();
    void ownCardsReadBack_data();
    void ownCardsReadBack();
    void otherReaderAccepts();
};

void tst_VCardCards::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    const QByteArray name = "N:李;娜;;;\r\n";
    // QQ in every form phones write it.
    QTest::newRow("iOS QQ") << card(name + "IMPP;X-SERVICE-TYPE=QQ:x-apple:123456789\r\n") << int(Qq) << "123456789";
    QTest::newRow("qq: address") << card(name + "IMPP:qq:10001\r\n") << int(Qq) << "10001";
    QTest::newRow("IMPP typed QQ") << card(name + "IMPP;TYPE=QQ:10002\r\n") << int(Qq) << "10002";
    QTest::newRow("X-QQ") << card(name + "X-QQ:10003\r\n", "2.1") << int(Qq) << "10003";
    // Everything else into 备注, "name: value".
    QTest::newRow("other IMPP, iOS") << card(name + "IMPP;X-SERVICE-TYPE=Skype:x-apple:li.na\r\n") << int(Notes)
                                     << "即时通讯 (Skype): li.na";
    QTest::newRow("other IMPP, a URI") << card(name + "IMPP:xmpp:li@example.cn\r\n", "4.0") << int(Notes)
                                       << "即时通讯 (xmpp): xmpp:li@example.cn";
    QTest::newRow("Android nickname")
        << card(name + "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;小李;1;;;;;;;;;;;;;\r\n", "2.1") << int(Notes)
        << "昵称: 小李";
    QTest::newRow("Android relation")
        << card(name + "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;王芳;8;;;;;;;;;;;;;\r\n", "2.1") << int(Notes)
        << "母亲: 王芳";
    QTest::newRow("Android relation of its own kind")
        << card(name + "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;李四;0;师傅;;;;;;;;;;;;\r\n", "2.1") << int(Notes)
        << "师傅: 李四";
    QTest::newRow("Nokia second name") << card(name + "X-EPOCSECONDNAME:小李\r\n", "2.1") << int(Notes) << "昵称: 小李";
    QTest::newRow("ROLE") << card(name + "ROLE:项目负责人\r\n") << int(Notes) << "角色: 项目负责人";
    QTest::newRow("GENDER") << card(name + "GENDER:F\r\n", "4.0") << int(Notes) << "性别: 女";
    QTest::newRow("ANNIVERSARY") << card(name + "ANNIVERSARY:20010612\r\n", "4.0") << int(Notes) << "纪念日: 2001-06-12";
    QTest::newRow("X-ABDATE with its label")
        << card(name + "item1.X-ABDATE:2010-05-01\r\nitem1.X-ABLabel:_$!<Anniversary>!$_\r\n") << int(Notes)
        << "纪念日: 2010-05-01";
    QTest::newRow("X-ABRELATEDNAMES, label after it")
        << card(name + "item2.X-ABRELATEDNAMES:王芳\r\nitem2.X-ABLabel:_$!<Mother>!$_\r\n") << int(Notes) << "母亲: 王芳";
    QTest::newRow("X-SOCIALPROFILE")
        << card(name + "X-SOCIALPROFILE;type=twitter:https://twitter.com/lina\r\n") << int(Notes)
        << "社交资料 (twitter): https://twitter.com/lina";
    QTest::newRow("X-PHONETIC-LAST-NAME") << card(name + "X-PHONETIC-LAST-NAME:Li\r\n") << int(Notes) << "姓的读音: Li";
    QTest::newRow("a labelled field of the user's own")
        << card(name + "item3.X-ABLabel:喜好\r\nitem3.X-CUSTOM:咖啡\r\n") << int(Notes) << "喜好: 咖啡";
    QTest::newRow("Outlook's IM address") << card(name + "X-MS-IMADDRESS:li@example.cn\r\n", "2.1") << int(Notes)
                                          << "即时通讯: li@example.cn";
    QTest::newRow("Evolution's spouse") << card(name + "X-EVOLUTION-SPOUSE:王芳\r\n") << int(Notes) << "配偶: 王芳";
    QTest::newRow("KDE's anniversary, as a date") << card(name + "X-KADDRESSBOOK-X-Anniversary:2001-06-12\r\n")
                                                  << int(Notes) << "纪念日: 2001-06-12";
    QTest::newRow("a card of such lines alone") << card("ROLE:值班\r\n") << int(Notes) << "角色: 值班";
    QTest::newRow("a labelled number") << card(name + "item4.TEL:010-1\r\nitem4.X-ABLabel:_$!<Other>!$_\r\nTEL;TYPE=CELL:138\r\n")
                                       << int(Notes) << "其他: 010-1";

    // Names.
    QTest::newRow("FN only, no person's name, stays whole")
        << card("N:;;;;\r\nFN:中国移动客服\r\nTEL:10086\r\n") << int(FamilyName) << "中国移动客服";
    QTest::newRow("FN only, its given name is empty")
        << card("N:;;;;\r\nFN:中国移动客服\r\nTEL:10086\r\n") << int(GivenName) << "";
    QTest::newRow("FN only, a person, split by the family-name table") << card("FN:张伟\r\n") << int(GivenName) << "伟";
    QTest::newRow("FN only, a compound family name") << card("FN:欧阳娜娜\r\n") << int(FamilyName) << "欧阳";
    QTest::newRow("FN naming a number is no name") << card("FN:10086\r\nTEL:10086\r\n") << int(FamilyName) << "";

    // An address only as printed.
    QTest::newRow("LABEL alone fills 地址")
        << card(name + "LABEL;TYPE=WORK:科技园路1号\\n深圳\r\n") << int(Street) << "科技园路1号 深圳";
    QTest::newRow("LABEL beside ADR repeats it")
        << card(name + "ADR;TYPE=WORK:;;科技园路1号;深圳;;;\r\nLABEL;TYPE=WORK:科技园路1号\\n深圳\r\n") << int(Street)
        << "科技园路1号";

    // Dates in the list's form.
    QTest::newRow("basic date") << card(name + "BDAY:19800229\r\n") << int(Birthday) << "1980-02-29";
    QTest::newRow("basic date, 2.1") << card(name + "BDAY:19850612\r\n", "2.1") << int(Birthday) << "1985-06-12";
    QTest::newRow("Outlook's month first") << card(name + "BDAY:2/28/1979\r\n", "2.1") << int(Birthday) << "1979-02-28";
    QTest::newRow("iOS without a year") << card(name + "BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-20\r\n") << int(Birthday)
                                        << "--05-20";
    QTest::newRow("4.0 without a year") << card(name + "BDAY:--0520\r\n", "4.0") << int(Birthday) << "--05-20";
    QTest::newRow("a date with a time") << card(name + "BDAY:1980-02-29T00:00:00Z\r\n") << int(Birthday) << "1980-02-29";
    QTest::newRow("text stays text") << card(name + "BDAY;VALUE=text:circa 1980\r\n", "4.0") << int(Birthday)
                                     << "circa 1980";
}

void tst_VCardCards::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, field);
    QFETCH(QString, text);
    const VCardRead read = readVCards(bytes);
    // readVCards throws when the file cannot be imported.
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].cell(field).toString(), text);
}

// Group cards are no people: their members in the same file carry the
// group's name, and the groups are counted.
void tst_VCardCards::groups()
{
    const QByteArray file = card("UID:urn:uuid:AAA-1\r\nN:张;伟;;;\r\nCATEGORIES:同事\r\n", "4.0")
        + card("UID:bbb-2\r\nN:李;娜;;;\r\n")
        + card("KIND:group\r\nFN:同学\r\nMEMBER:urn:uuid:aaa-1\r\nMEMBER:urn:uuid:ccc-elsewhere\r\n", "4.0")
        + card("X-ADDRESSBOOKSERVER-KIND:group\r\nN:球友;;;;\r\nFN:球友\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:BBB-2\r\n"
               "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:AAA-1\r\n");
    const VCardRead read = readVCards(file);
    // readVCards throws when the file cannot be imported.
    QCOMPARE(read.groups, 2);
    QCOMPARE(read.rows.size(), size_t(2));
    QCOMPARE(read.rows[0].cell(Category).toString(), QStringLiteral("同事,同学,球友"));
    QCOMPARE(read.rows[1].cell(Category).toString(), QStringLiteral("球友"));
}

void tst_VCardCards::writing_data()
{
    QTest::addColumn<PackedRow>("row");
    QTest::addColumn<QStringList>("lines"); // lines the card holds
    QTest::addColumn<QStringList>("absent"); // line beginnings it must not hold

    QTest::newRow("family and given name") << rowWith({{FamilyName, "张"}, {GivenName, "伟"}})
                                           << QStringList{"N:张;伟;;;", "FN:张伟"} << QStringList{"NICKNAME"};
    QTest::newRow("a whole Chinese name in 姓(名)") << rowWith({{FamilyName, "张伟"}})
                                                   << QStringList{"N:张;伟;;;", "FN:张伟"} << QStringList{"NICKNAME"};
    QTest::newRow("a whole Chinese name and an English one")
        << rowWith({{FamilyName, "张伟"}, {GivenName, "David"}})
        << QStringList{"N:张;伟;;;", "FN:张伟", "NICKNAME:David"} << QStringList{"FN:张伟David"};
    QTest::newRow("a compound family name") << rowWith({{FamilyName, "欧阳娜娜"}})
                                           << QStringList{"N:欧阳;娜娜;;;", "FN:欧阳娜娜"} << QStringList{};
    QTest::newRow("no person's name stays whole") << rowWith({{FamilyName, "中国移动客服"}, {WorkPhone, "10086"}})
                                                  << QStringList{"N:中国移动客服;;;;", "FN:中国移动客服"} << QStringList{};
    QTest::newRow("a Western name") << rowWith({{FamilyName, "Smith"}, {GivenName, "John"}})
                                    << QStringList{"N:Smith;John;;;", "FN:John Smith"} << QStringList{};
    QTest::newRow("no name: FN from the company") << rowWith({{Employer, "亐华科技"}, {Mobile, "138"}})
                                                  << QStringList{"FN:亐华科技"} << QStringList{"FN:\r"};
    QTest::newRow("no name, no company: the first number") << rowWith({{HomePhone, "010-1"}, {Email, "a@b.cn"}})
                                                           << QStringList{"FN:010-1"} << QStringList{};
    QTest::newRow("only an e-mail address") << rowWith({{Email, "a@b.cn"}}) << QStringList{"FN:a@b.cn"} << QStringList{};
    QTest::newRow("only a note") << rowWith({{Notes, "记得回电\n周五"}}) << QStringList{"FN:记得回电"} << QStringList{};
    QTest::newRow("a URL is not escaped") << rowWith({{GivenName, "伟"}, {WebAddress, "http://example.cn/a,b;c"}})
                                          << QStringList{"URL:http://example.cn/a,b;c"} << QStringList{};
    QTest::newRow("a year-less birthday: no 3.0 BDAY") << rowWith({{GivenName, "伟"}, {Birthday, "--05-20"}})
                                                      << QStringList{"X-FONARO-BIRTHDAY:--05-20"} << QStringList{"BDAY"};
    QTest::newRow("a whole date") << rowWith({{GivenName, "伟"}, {Birthday, "1980-02-29"}})
                                  << QStringList{"BDAY:1980-02-29"} << QStringList{"X-FONARO-BIRTHDAY"};
}

void tst_VCardCards::writing()
{
    QFETCH(PackedRow, row);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    const QStringList written = cardLines(writeVCards(std::vector<PackedRow>{row}));
    QVERIFY2(written.contains(QStringLiteral("PRODID:-//Kontavo//Fonaro 1.3.8//ZH")), qPrintable(written.join(u'|')));
    QVERIFY2(written.filter(QRegularExpression(QStringLiteral("^UID:urn:uuid:[0-9a-f-]{36}$"))).size() == 1,
             qPrintable(written.join(u'|')));
    QVERIFY2(written.filter(QRegularExpression(QStringLiteral("^FN:.+"))).size() == 1, qPrintable(written.join(u'|')));
    for (const QString &line : lines)
        QVERIFY2(written.contains(line), qPrintable(line + QStringLiteral(" not in ") + written.join(u'|')));
    for (const QString &start : absent) {
        for (const QString &line : written)
            QVERIFY2(!(line + u'\r').startsWith(start), qPrintable(line));
    }
}

// The same contact has the same UID in every export; two equal rows are two
// contacts all the same.
void tst_VCardCards::uids()
{
    const PackedRow a = rowWith({{FamilyName, "张"}, {GivenName, "伟"}});
    const PackedRow b = rowWith({{FamilyName, "李"}, {GivenName, "娜"}});
    const auto uidsOf = [](const std::vector<PackedRow> &rows) {
        return cardLines(writeVCards(rows)).filter(QRegularExpression(QStringLiteral("^UID:")));
    };
    const QStringList first = uidsOf({a, b, a});
    QCOMPARE(first.size(), 3);
    QVERIFY(first[0] != first[1]);
    QVERIFY(first[0] != first[2]);
    QCOMPARE(uidsOf({a}).value(0), first[0]);
    QCOMPARE(uidsOf({b, a}).value(0), first[1]);
}

void tst_VCardCards::ownCardsReadBack_data()
{
    QTest::addColumn<PackedRow>("row");
    QTest::newRow("a whole Chinese name and an English one") << rowWith({{FamilyName, "张伟"}, {GivenName, "David"}});
    QTest::newRow("a whole Chinese name") << rowWith({{FamilyName, "张伟"}});
    QTest::newRow("no name: FN is the company's") << rowWith({{Employer, "亐华科技"}});
    QTest::newRow("no name: FN is a note's") << rowWith({{Notes, "记得回电"}});
    QTest::newRow("a year-less birthday") << rowWith({{GivenName, "伟"}, {Birthday, "--05-20"}});
    QTest::newRow("a birthday as typed") << rowWith({{GivenName, "伟"}, {Birthday, "1980/2/29"}});
    QTest::newRow("a URL with a backslash") << rowWith({{GivenName, "伟"}, {WebAddress, "http://a.cn/\\,x"}});
}

// What the list writes, it reads back as it was.
void tst_VCardCards::ownCardsReadBack()
{
    QFETCH(PackedRow, row);
    const VCardRead read = readVCards(writeVCards(std::vector<PackedRow>{row}));
    QCOMPARE(read.rows.size(), size_t(1));
    const QString difference = rowsDifference(read.rows, {row}, Count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Another program's reader takes every card: one FN, one UID, the names
// and values where it looks for them.
void tst_VCardCards::otherReaderAccepts()
{
    QProcess probe;
    probe.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import vobject")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("python3-vobject is not installed");
    const std::vector<PackedRow> rows{
        // (This reader takes a comma in a URL for the end of a list, as if
        // the URL were text; a semicolon it keeps.)
        rowWith({{FamilyName, "张伟"}, {GivenName, "David"}, {Mobile, "013800138000"}, {WebAddress, "http://example.cn/a;b?c=1"}}),
        rowWith({{Employer, "亐华科技"}, {WorkPhone, "010-1"}}),
        rowWith({{Email, "a@b.cn"}, {Birthday, "--05-20"}, {Notes, "第一行\n第二行"}}),
        rowWith({{FamilyName, "Smith"}, {GivenName, "John"}, {Birthday, "1980-02-29"}, {IdCard, "110108198002290017"}}),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.vcf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writeVCards(rows));
    file.close();
    const QString script = QStringLiteral(R"(
import sys, vobject
for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    n = c.n.value
    out = [c.fn.value, c.uid.value, n.family, n.given,
           c.nickname.value if hasattr(c, 'nickname') else '',
           c.url.value if hasattr(c, 'url') else '',
           c.bday.value if hasattr(c, 'bday') else '',
           c.note.value.replace('\n', '/') if hasattr(c, 'note') else '']
    print('|'.join(out))
)");
    QProcess python;
    python.start(systemPython(), {QStringLiteral("-c"), script, path});
    QVERIFY(python.waitForFinished(20000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    QStringList cards = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(cards.size(), 4);
    for (QString &line : cards)
        line.replace(QRegularExpression(QStringLiteral("urn:uuid:[0-9a-f-]{36}")), QStringLiteral("UID"));
    QCOMPARE(cards[0], QStringLiteral("张伟|UID|张|伟|David|http://example.cn/a;b?c=1||"));
    QCOMPARE(cards[1], QStringLiteral("亐华科技|UID||||||"));
    QCOMPARE(cards[2], QStringLiteral("a@b.cn|UID||||||第一行/第二行"));
    QCOMPARE(cards[3], QStringLiteral("John Smith|UID|Smith|John|||1980-02-29|"));
}

QTEST_APPLESS_MAIN(tst_VCardCards)
#include "tst_vcardcards.moc"
