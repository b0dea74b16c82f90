#include "sync/model/CardColumns.h"
#include "sync/model/CardProperties.h"

#include "platform/core/PackedRow.h"

#include <QTest>

using namespace ContactField;

namespace {

// A card as a phone's address book writes it: folded photo, grouped
// properties, properties with no column.
const QByteArray kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:phone-1\r\n"
    "N:张;伟;;;\r\n"
    "FN:张伟\r\n"
    "ORG:星光公司;研发部\r\n"
    "TEL;TYPE=CELL:13800000000\r\n"
    "TEL;TYPE=CELL:13900000000\r\n"
    "TEL;TYPE=WORK,VOICE:010-12345678\r\n"
    "TEL;TYPE=WORK,FAX:010-87654321\r\n"
    "item1.EMAIL;TYPE=INTERNET:wei@example.com\r\n"
    "item1.X-ABLabel:办公\r\n"
    "ADR;TYPE=HOME:;;长安街1号;北京;北京;100000;中国\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDA\r\n"
    " sLCgsLDQ4SEA0OEQ4LCxAWEBETFBUVFQwPFxgWFBgSFBUU/9sAQwEDBAQFBAUJBQUJFA0LDRQU\r\n"
    " FBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBT/wAARCAABAAE\r\n"
    "X-SOCIALPROFILE;TYPE=weibo:https://weibo.example/zw\r\n"
    "IMPP;X-SERVICE-TYPE=QQ:x-apple:12345\r\n"
    "NOTE:第一行\\n第二行\\, 还有\\; 分号\r\n"
    "CATEGORIES:朋友,同事\r\n"
    "END:VCARD\r\n";

CardProperties parsed(const QByteArray &bytes)
{
    CardProperties card;
    if (!CardProperties::parse(bytes, card))
        qFatal("fixture card does not parse");
    return card;
}

QByteArrayList linesOf(const QByteArray &bytes)
{
    return bytes.split('\n');
}

} // namespace

class tst_CardColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unchangedCardIsByteExact();
    void readsColumns_data();
    void readsColumns();
    void editChangesOnlyItsLine_data();
    void editChangesOnlyItsLine();
    void newCardReadsBack_data();
    void newCardReadsBack();
    void telUriStaysUri();
    void rejectsCardWithoutEnd();
    void foldsLongLinesOnCharacterBoundaries();
};

void tst_CardColumns::unchangedCardIsByteExact()
{
    CardProperties card = parsed(kPhoneCard);
    QCOMPARE(card.toBytes(), kPhoneCard);
    // Writing the very cells it gave changes nothing either.
    const ContactCells cells = cardCells(card);
    writeCells(card, cells, cells);
    QCOMPARE(card.toBytes(), kPhoneCard);
}

void tst_CardColumns::readsColumns_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("family from N") << kPhoneCard << int(FamilyName) << u"张"_qs;
    QTest::newRow("given from N") << kPhoneCard << int(GivenName) << u"伟"_qs;
    QTest::newRow("employer is ORG's first part") << kPhoneCard << int(Employer) << u"星光公司"_qs;
    QTest::newRow("first mobile") << kPhoneCard << int(Mobile) << u"13800000000"_qs;
    QTest::newRow("work phone, not the fax") << kPhoneCard << int(WorkPhone) << u"010-12345678"_qs;
    QTest::newRow("grouped email") << kPhoneCard << int(Email) << u"wei@example.com"_qs;
    QTest::newRow("street") << kPhoneCard << int(Street) << u"长安街1号"_qs;
    QTest::newRow("postal code") << kPhoneCard << int(PostalCode) << u"100000"_qs;
    QTest::newRow("note unescaped") << kPhoneCard << int(Notes) << u"第一行\n第二行, 还有; 分号"_qs;
    QTest::newRow("categories") << kPhoneCard << int(Category) << u"朋友,同事"_qs;
    const QByteArray fnOnly = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:欧阳娜娜\r\nN:;;;;\r\nEND:VCARD\r\n";
    QTest::newRow("names from FN when N is empty") << fnOnly << int(FamilyName) << u"欧阳"_qs;
    const QByteArray v4 = "BEGIN:VCARD\nVERSION:4.0\nFN:Li Na\nTEL;TYPE=\"home,voice\":+86 10 1\nTEL:555\nEND:VCARD\n";
    QTest::newRow("vCard 4 quoted types, LF lines") << v4 << int(HomePhone) << u"+86 10 1"_qs;
    QTest::newRow("untyped TEL is the mobile") << v4 << int(Mobile) << u"555"_qs;
    const QByteArray telUri = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nTEL;VALUE=uri;TYPE=cell:tel:+86-138-0000\r\nEND:VCARD\r\n";
    QTest::newRow("vCard 4 tel: URI") << telUri << int(Mobile) << u"+86-138-0000"_qs;
    const QByteArray v21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Wang;Fang\r\nTEL;WORK;VOICE:888\r\nCLASS:PRIVATE\r\nEND:VCARD\r\n";
    QTest::newRow("vCard 2.1 bare type") << v21 << int(WorkPhone) << u"888"_qs;
    QTest::newRow("CLASS:PRIVATE marks the row") << v21 << int(Private) << u"私"_qs;
    const QByteArray own = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\nBDAY:1980-02-29\r\nX-FONARO-BIRTHDAY:农历二月\r\nEND:VCARD\r\n";
    QTest::newRow("own birthday text wins over BDAY") << own << int(Birthday) << u"农历二月"_qs;
}

void tst_CardColumns::readsColumns()
{
    QFETCH(QByteArray, card);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(cardCells(parsed(card))[field], expected);
}

void tst_CardColumns::editChangesOnlyItsLine_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("removed"); // lines of the card that go
    QTest::addColumn<QByteArrayList>("added");   // lines that come

    QTest::newRow("mobile edited in place")
        << int(Mobile) << u"13700000000"_qs << QByteArrayList{"TEL;TYPE=CELL:13800000000\r"}
        << QByteArrayList{"TEL;TYPE=CELL:13700000000\r"};
    QTest::newRow("employer keeps the department")
        << int(Employer) << u"月光公司"_qs << QByteArrayList{"ORG:星光公司;研发部\r"}
        << QByteArrayList{"ORG:月光公司;研发部\r"};
    QTest::newRow("grouped email keeps its group")
        << int(Email) << u"w@example.org"_qs << QByteArrayList{"item1.EMAIL;TYPE=INTERNET:wei@example.com\r"}
        << QByteArrayList{"item1.EMAIL;TYPE=INTERNET:w@example.org\r"};
    QTest::newRow("emptied work phone goes, the fax stays")
        << int(WorkPhone) << QString() << QByteArrayList{"TEL;TYPE=WORK,VOICE:010-12345678\r"} << QByteArrayList{};
    QTest::newRow("a new QQ number is added")
        << int(Qq) << u"10001"_qs << QByteArrayList{} << QByteArrayList{"X-QQ:10001\r"};
    QTest::newRow("given name also rewrites FN")
        << int(GivenName) << u"伟伟"_qs << QByteArrayList{"N:张;伟;;;\r", "FN:张伟\r"}
        << QByteArrayList{"N:张;伟伟;;;\r", "FN:张伟伟\r"};
    QTest::newRow("note escaped")
        << int(Notes) << u"a,b;c\nd"_qs << QByteArrayList{"NOTE:第一行\\n第二行\\, 还有\\; 分号\r"}
        << QByteArrayList{"NOTE:a\\,b\\;c\\nd\r"};
    QTest::newRow("city inside ADR")
        << int(City) << u"上海"_qs << QByteArrayList{"ADR;TYPE=HOME:;;长安街1号;北京;北京;100000;中国\r"}
        << QByteArrayList{"ADR;TYPE=HOME:;;长安街1号;上海;北京;100000;中国\r"};
    QTest::newRow("private mark")
        << int(Private) << u"私"_qs << QByteArrayList{} << QByteArrayList{"CLASS:PRIVATE\r"};
    QTest::newRow("birthday not a date")
        << int(Birthday) << u"三月初三"_qs << QByteArrayList{} << QByteArrayList{"X-FONARO-BIRTHDAY:三月初三\r"};
}

void tst_CardColumns::editChangesOnlyItsLine()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, removed);
    QFETCH(QByteArrayList, added);

    CardProperties card = parsed(kPhoneCard);
    const ContactCells before = cardCells(card);
    ContactCells after = before;
    after[field] = text;
    writeCells(card, before, after);
    const QByteArray written = card.toBytes();
    QCOMPARE(cardCells(parsed(written)), after);

    QByteArrayList expected = linesOf(kPhoneCard);
    for (const QByteArray &line : removed)
        QVERIFY2(expected.removeOne(line), line.constData());
    expected += added;
    QByteArrayList actual = linesOf(written);
    // Properties edited in place keep their place; compare as sets of lines
    // but with the photo's folded lines in their order.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    QCOMPARE(actual, expected);
    QVERIFY(written.contains("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDA\r\n"
                             " sLCgsLDQ4SEA0OEQ4LCxAWEBETFBUVFQwPFxgWFBgSFBUU/9sAQwEDBAQFBAUJBQUJFA0LDRQU\r\n"));
}

void tst_CardColumns::newCardReadsBack_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("every column")
        << QStringList{u"欧阳"_qs, u"娜娜"_qs, u"经理"_qs, u"星光, 公司"_qs, u"010-1"_qs, u"010-2"_qs, u"0138"_qs,
                       u"777"_qs, u"n@example.com"_qs, u"长安街;1号"_qs, u"北京"_qs, u"北京"_qs, u"100000"_qs,
                       u"中国"_qs, u"1990-01-02"_qs, u"https://a.example/?x=1,2"_qs, u"12345"_qs,
                       u"110101199001020000"_qs, u"两行\r\n备注\\"_qs, u"私"_qs, u"朋友,家人"_qs};
    QTest::newRow("latin name, odd birthday, own private mark")
        << QStringList{u"Smith"_qs, u"John"_qs, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"02/29"_qs, {}, {}, {}, {},
                       u"x"_qs, {}};
    QTest::newRow("only a phone number")
        << QStringList{{}, {}, {}, {}, {}, {}, u"13800000000"_qs, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

void tst_CardColumns::newCardReadsBack()
{
    QFETCH(QStringList, cells);
    ContactCells contact;
    for (int i = 0; i < Count; ++i)
        contact[i] = cells[i];
    ContactCells expected = contact;
    expected[Notes].replace(u"\r\n"_qs, u"\n"_qs); // a card holds one kind of line break
    const QByteArray bytes = newCard(u"uid-1"_qs, contact).toBytes();
    const CardProperties back = parsed(bytes);
    QCOMPARE(back.uid(), u"uid-1"_qs);
    QVERIFY(back.find(u"FN") >= 0);
    QCOMPARE(cardCells(back), expected);
    QCOMPARE(cellsOfRow(rowOfCells(contact)), contact);
}

void tst_CardColumns::telUriStaysUri()
{
    CardProperties card = parsed("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nTEL;VALUE=uri;TYPE=cell:tel:+86-138-0000\r\nEND:VCARD\r\n");
    const ContactCells before = cardCells(card);
    ContactCells after = before;
    after[Mobile] = u"+86-139-1111"_qs;
    writeCells(card, before, after);
    QVERIFY(card.toBytes().contains("TEL;VALUE=uri;TYPE=cell:tel:+86-139-1111\r\n"));
}

void tst_CardColumns::rejectsCardWithoutEnd()
{
    CardProperties card;
    QVERIFY(!CardProperties::parse("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\n", card));
    QVERIFY(!CardProperties::parse("", card));
}

void tst_CardColumns::foldsLongLinesOnCharacterBoundaries()
{
    ContactCells cells;
    cells[Notes] = QString(100, QChar(u'长'));
    const QByteArray bytes = newCard(u"u"_qs, cells).toBytes();
    for (const QByteArray &line : bytes.split('\n')) {
        QVERIFY(line.size() <= 76); // 75 octets and the CR
        QVERIFY(QString::fromUtf8(line).toUtf8() == line); // no character cut in two
    }
    QCOMPARE(cardCells(parsed(bytes))[Notes], cells[Notes]);
}

QTEST_APPLESS_MAIN(tst_CardColumns)
#include "tst_cardcolumns.moc"
