#include "files/format/PersonName.h"
#include "ImportReads.h"
#include "files/format/ContactFields.h"
#include "files/format/VCardFormat.h"

#include "RowsTestSupport.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// The vCard writer and reader on their own: name splitting, folding and
// escaping, and the ways other programs write their cards.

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

QList<QByteArray> physicalLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_VCardFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitName_data();
    void splitName();
    void folding_data();
    void folding();
    void escaping();
    void birthdays_data();
    void birthdays();
    void reading_data();
    void reading();
    void failures_data();
    void failures();
    void largeFileReadsAsInOnePiece_data();
    void largeFileReadsAsInOnePiece();
};

void tst_VCardFormat::splitName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("given");

    QTest::newRow("two characters") << "张伟" << "张" << "伟";
    QTest::newRow("three characters") << "王小明" << "王" << "小明";
    QTest::newRow("compound family name") << "欧阳娜娜" << "欧阳" << "娜娜";
    QTest::newRow("compound, one given") << "诸葛亮" << "诸葛" << "亮";
    QTest::newRow("compound alone is two names") << "司马" << "司" << "马";
    QTest::newRow("one character") << "王" << "王" << "";
    QTest::newRow("blanks around") << "  张三  " << "张" << "三";
    QTest::newRow("family name beyond the BMP") << "\U00020000伟" << "\U00020000" << "伟";
    QTest::newRow("Western order") << "Li Na" << "Na" << "Li";
    QTest::newRow("middle name stays given") << "John Q. Smith" << "Smith" << "John Q.";
    QTest::newRow("one Latin word") << "Alice" << "" << "Alice";
    QTest::newRow("family name, comma, given name") << "Smith, John" << "Smith" << "John";
    QTest::newRow("comma form, middle name") << "Smith,John Q." << "Smith" << "John Q.";
    QTest::newRow("Chinese with a blank") << "王 小明" << "王" << "小明";
    QTest::newRow("Chinese with an ideographic space") << "欧阳\u3000娜娜" << "欧阳" << "娜娜";
    QTest::newRow("Chinese family, Latin given") << "李 Lily" << "李" << "Lily";
    QTest::newRow("a trailing comma is no form") << "Smith," << "" << "Smith,";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_VCardFormat::splitName()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, given);
    const NameParts parts = splitPersonName(name);
    QCOMPARE(parts.family, family);
    QCOMPARE(parts.given, given);
}

void tst_VCardFormat::folding_data()
{
    QTest::addColumn<QString>("note");

    QTest::newRow("short") << "好";
    QTest::newRow("Latin, 200 characters") << QString(200, u'x');
    QTest::newRow("Chinese, 100 characters") << QString(100, u'汉');
    QTest::newRow("emoji, 60") << QString("\U0001F600").repeated(60);
    QTest::newRow("mixed at every offset") << QStringLiteral("a汉\U0001F600bc€,;\\\n").repeated(20);
    QTest::newRow("spaces at the fold") << QString(73, u'x') + QStringLiteral("   \t  ") + QString(80, u'y');
}

// No physical line passes 75 octets, none starts inside a UTF-8 character,
// and the card reads back to the same text.
void tst_VCardFormat::folding()
{
    QFETCH(QString, note);
    const std::vector<PackedRow> rows{rowWith({{GivenName, QStringLiteral("伟")}, {Notes, note}})};
    const QByteArray bytes = writeVCards(rows);
    QVERIFY(bytes.endsWith("END:VCARD\r\n"));
    for (const QByteArray &line : physicalLines(bytes)) {
        QVERIFY2(line.endsWith('\r'), line.constData());
        const QByteArray content = line.chopped(1);
        QVERIFY2(content.size() <= 75, content.constData());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(content);
        QVERIFY2(!utf8.hasError(), content.toHex().constData());
    }
    const auto read = tryReadVCards(bytes);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].cell(Notes).toString(), note);
}

void tst_VCardFormat::escaping()
{
    const std::vector<PackedRow> rows{rowWith({{FamilyName, QStringLiteral("a;b")},
                                               {Employer, QStringLiteral("x,y\\z")},
                                               {Notes, QStringLiteral("1\r\n2\r3\n4")},
                                               {Category, QStringLiteral("同事,朋友")}})};
    const QByteArray bytes = writeVCards(rows);
    QVERIFY(bytes.contains("\r\nN:a\\;b;;;;\r\n"));
    QVERIFY(bytes.contains("\r\nORG:x\\,y\\\\z\r\n"));
    QVERIFY(bytes.contains("\r\nNOTE:1\\n2\\n3\\n4\r\n"));
    QVERIFY(bytes.contains("\r\nCATEGORIES:同事,朋友\r\n"));
    const auto read = tryReadVCards(bytes);
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].cell(FamilyName).toString(), QStringLiteral("a;b"));
    QCOMPARE(read.rows[0].cell(Employer).toString(), QStringLiteral("x,y\\z"));
    QCOMPARE(read.rows[0].cell(Notes).toString(), QStringLiteral("1\n2\n3\n4"));
    QCOMPARE(read.rows[0].cell(Category).toString(), QStringLiteral("同事,朋友"));
}

void tst_VCardFormat::birthdays_data()
{
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QByteArray>("bday");     // the BDAY line other programs read, empty when none
    QTest::addColumn<bool>("ownProperty");    // the text travels as X-FONARO-BIRTHDAY too

    QTest::newRow("ISO date") << "1980-02-29" << QByteArray("BDAY:1980-02-29") << false;
    QTest::newRow("basic form") << "19800229" << QByteArray("BDAY:1980-02-29") << true;
    QTest::newRow("no year: no 3.0 date") << "--02-29" << QByteArray() << true;
    QTest::newRow("no year, basic form") << "--0229" << QByteArray() << true;
    QTest::newRow("date and time") << "1980-02-29T08:00:00Z" << QByteArray("BDAY:1980-02-29") << true;
    QTest::newRow("slashes") << "1980/2/29" << QByteArray("BDAY:1980-02-29") << true;
    QTest::newRow("month first") << "2/28/1979" << QByteArray("BDAY:1979-02-28") << true;
    QTest::newRow("Chinese date") << "1980年2月29日" << QByteArray("BDAY:1980-02-29") << true;
    QTest::newRow("no such day") << "1981/2/29" << QByteArray() << true;
    QTest::newRow("free text") << "生日在春天" << QByteArray() << true;
}

// Other programs find a date in BDAY; the list gets its own text back.
void tst_VCardFormat::birthdays()
{
    QFETCH(QString, birthday);
    QFETCH(QByteArray, bday);
    QFETCH(bool, ownProperty);
    const std::vector<PackedRow> rows{rowWith({{GivenName, QStringLiteral("伟")}, {Birthday, birthday}})};
    const QByteArray bytes = writeVCards(rows);
    QCOMPARE(bytes.contains("\r\nBDAY:"), !bday.isEmpty());
    if (!bday.isEmpty())
        QVERIFY2(bytes.contains("\r\n" + bday + "\r\n"), bytes.constData());
    QCOMPARE(bytes.contains("\r\nX-FONARO-BIRTHDAY:"), ownProperty);
    const auto read = tryReadVCards(bytes);
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].cell(Birthday).toString(), birthday);
    QCOMPARE(read.rows[0].cell(Notes).toString(), QString());
}

void tst_VCardFormat::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    const QByteArray gbkName = QStringEncoder("GB18030").encode(QStringLiteral("张伟"));
    QTest::newRow("raw GBK without a charset") << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + gbkName + "\r\nEND:VCARD\r\n"
                                               << int(GivenName) << "伟";
    QTest::newRow("QP soft break, no charset, UTF-8")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=\r\n=E5=A5=BD\r\nEND:VCARD\r\n")
        << int(Notes) << "你好";
    QTest::newRow("bare QUOTED-PRINTABLE parameter")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;QUOTED-PRINTABLE;CHARSET=UTF-8:a=3Db=0D=0Ac\r\nEND:VCARD\r\n")
        << int(Notes) << "a=b\nc";
    QTest::newRow("2.1 photo lines without indent")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;BASE64:/9j/4AAQSkZJRgABAQ\r\nAAAQABAAD/2wBDAAMC\r\n\r\n"
                      "TEL;CELL:13800138000\r\nEND:VCARD\r\n")
        << int(Mobile) << "13800138000";
    QTest::newRow("LF line ends, lower case")
        << QByteArray("begin:vcard\nversion:3.0\nn:Li;Na;;;\ntel;type=cell:1\nend:vcard\n") << int(FamilyName) << "Li";
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;伟;;;\r\nEND:VCARD\r\n") << int(FamilyName) << "张";
    // A value is not a file: a zero-width no-break space it starts with is
    // its text (the mark at the start of the file is not).
    QTest::newRow("value starting with U+FEFF")
        << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL;TYPE=CELL:\xEF\xBB\xBF" "138\r\nEND:VCARD\r\n")
        << int(Mobile) << QStringLiteral("\uFEFF138");
    QTest::newRow("value starting with U+FEFF, CHARSET=UTF-8")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;CHARSET=UTF-8:\xEF\xBB\xBF\xEF\xBB\xBF\r\nEND:VCARD\r\n")
        << int(Notes) << QStringLiteral("\uFEFF\uFEFF");
    QTest::newRow("name starting with two U+FEFF")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xEF\xBB\xBF\xEF\xBB\xBF" "张;伟;;;\r\nEND:VCARD\r\n")
        << int(FamilyName) << QStringLiteral("\uFEFF\uFEFF张");
    QTest::newRow("UTF-16 file")
        << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(u"BEGIN:VCARD\r\nN:张;伟;;;\r\nEND:VCARD\r\n"))
        << int(GivenName) << "伟";
    QTest::newRow("fax goes to notes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:a;;;;\r\nTEL;TYPE=WORK,FAX:123\r\nEND:VCARD\r\n") << int(Notes) << "传真: 123";
    QTest::newRow("a tel: address in 3.0 stays as written")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nTEL;TYPE=CELL:tel:1\r\nEND:VCARD\r\n") << int(Mobile) << "tel:1";
    QTest::newRow("an embedded card is not this card")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:a;b;;;\r\nAGENT:\r\nBEGIN:VCARD\r\nN:x;y;;;\r\nEND:VCARD\r\n"
                      "TEL;HOME:5\r\nEND:VCARD\r\n")
        << int(FamilyName) << "a";
    QTest::newRow("lines outside cards are ignored")
        << QByteArray("junk\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:a;b;;;\r\nEND:VCARD\r\ntrailing: text\r\n") << int(GivenName) << "b";
    QTest::newRow("a company's card has no person's name")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Acme Ltd\r\nORG:Acme Ltd;\r\nEND:VCARD\r\n")
        << int(GivenName) << "";
    QTest::newRow("nickname goes to notes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;伟;;;\r\nNICKNAME:小张\r\nEND:VCARD\r\n") << int(Notes)
        << "昵称: 小张";
    QTest::newRow("name prefix and suffix go to notes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;Q.;Dr.;Jr.\r\nEND:VCARD\r\n") << int(Notes)
        << "姓名前缀: Dr.\n姓名后缀: Jr.";
    QTest::newRow("CLASS:CONFIDENTIAL marks the row") << QByteArray("BEGIN:VCARD\r\nN:a;;;;\r\nCLASS:CONFIDENTIAL\r\nEND:VCARD\r\n")
                                                      << int(Private) << "私";
}

void tst_VCardFormat::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, field);
    QFETCH(QString, text);
    const auto read = tryReadVCards(bytes);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].cell(field).toString(), text);
}

void tst_VCardFormat::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << QByteArray() << "没有名片";
    QTest::newRow("no card") << QByteArray("Name,Phone\r\n张伟,1\r\n") << "没有名片";
    QTest::newRow("first card cut short") << QByteArray("BEGIN:VCARD\r\nN:a;b;;;\r\n") << "第 1 张名片不完整";
    QTest::newRow("nested card cut short")
        << QByteArray("BEGIN:VCARD\r\nN:a;b;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nEND:VCARD\r\n") << "第 2 张";
}

void tst_VCardFormat::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const auto read = tryReadVCards(bytes);
    QVERIFY2(read.error.contains(reason), qPrintable(read.error));
    QVERIFY(read.rows.empty());
}

// A large file is read in runs of whole cards on several threads; it must
// give exactly what its parts give read one by one, also where a run would
// begin inside a card or inside a value.
void tst_VCardFormat::largeFileReadsAsInOnePiece_data()
{
    QTest::addColumn<QByteArray>("middle");
    QTest::addColumn<bool>("cutShort");

    QTest::newRow("a plain card") << QByteArray("BEGIN:VCARD\r\nN:m;n;;;\r\nEND:VCARD\r\n") << false;
    QTest::newRow("a card within a card")
        << QByteArray("BEGIN:VCARD\r\nN:a;b;;;\r\nAGENT:\r\nBEGIN:VCARD\r\nN:x;y;;;\r\nEND:VCARD\r\n"
                      "TEL;HOME:5\r\nEND:VCARD\r\n")
        << false;
    // Outside any card a quoted-printable line ending in "=" swallows the
    // mark line after it, and with it that card's start.
    QTest::newRow("a mark line inside a value")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:x=\r\nBEGIN:VCARD\r\nN:q;r;;;\r\nEND:VCARD\r\n") << false;
    QTest::newRow("the last card cut short") << QByteArray("BEGIN:VCARD\r\nN:a;;;;\r\n") << true;
}

void tst_VCardFormat::largeFileReadsAsInOnePiece()
{
    QFETCH(QByteArray, middle);
    QFETCH(bool, cutShort);
    // Cards up to just before the first mebibyte, the middle part, then more
    // cards: the first run ends inside the middle part.
    constexpr qsizetype kRunBytes = qsizetype(1) << 20;
    auto cards = [](int first, qsizetype bytes) {
        QByteArray out;
        for (int i = first; out.size() < bytes; ++i)
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:F;" + QByteArray::number(i) + ";;;\r\nEND:VCARD\r\n";
        return out;
    };
    QByteArray before = cards(0, kRunBytes - 200);
    before += QByteArray(kRunBytes - 5 - before.size() - 2, 'x') + "\r\n"; // a line outside any card
    const QByteArray after = cutShort ? QByteArray() : cards(100'000, 2 * kRunBytes);
    const QByteArray file = cutShort ? before + cards(100'000, 2 * kRunBytes) + middle : before + middle + after;

    const auto read = tryReadVCards(file);
    if (cutShort) {
        const auto cards = tryReadVCards(file.chopped(middle.size()));
        QVERIFY(read.rows.empty());
        QCOMPARE(read.error, QStringLiteral("第 %1 张名片不完整（缺少 END:VCARD）").arg(cards.rows.size() + 1));
        return;
    }
    std::vector<PackedRow> expected;
    for (const QByteArray &part : {before, middle, after}) {
        const auto alone = tryReadVCards(part);
        expected.insert(expected.end(), alone.rows.begin(), alone.rows.end());
    }
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows.size(), expected.size());
    QVERIFY(read.rows == expected);
}

QTEST_APPLESS_MAIN(tst_VCardFormat)
#include "tst_vcardformat.moc"
