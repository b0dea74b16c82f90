#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

// A file this program wrote always reads back exactly as written, also when
// its GB18030 bytes happen to be valid UTF-8 as well; and short UTF-8 files
// made elsewhere still read as UTF-8.

namespace {

// GB2312's 6763 Chinese characters, rows B0-F7 (row D7 ends at F9), as Qt's
// GB18030 decoder reads them.
const QStringList &gb2312Hanzi()
{
    static const QStringList hanzi = [] {
        QStringList list;
        QStringDecoder decoder("GB18030");
        for (int lead = 0xB0; lead <= 0xF7; ++lead) {
            for (int trail = 0xA1; trail <= (lead == 0xD7 ? 0xF9 : 0xFE); ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                list << decoder.decode(QByteArrayView(pair, 2));
            }
        }
        return list;
    }();
    return hanzi;
}

QString hanzi(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += gb2312Hanzi().at(random.bounded(int(gb2312Hanzi().size())));
    return text;
}

QString asciiWord(QRandomGenerator &random)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@.-");
    QString word;
    for (int i = 1 + random.bounded(8); i > 0; --i)
        word += letters.at(random.bounded(int(letters.size())));
    return word;
}

// A name, an address, a phone number or a short note mixing Chinese and ASCII.
QString randomCell(QRandomGenerator &random)
{
    switch (random.bounded(6)) {
    case 0:
        return hanzi(random, 1 + random.bounded(3));
    case 1:
        return hanzi(random, 2 + random.bounded(4)) + QString::number(random.bounded(1, 300)) + hanzi(random, 1);
    case 2:
        return QStringLiteral("0") + QString::number(random.bounded(100000000, 999999999));
    case 3: {
        QString note;
        for (int i = random.bounded(1, 5); i > 0; --i) {
            note += random.bounded(2) ? hanzi(random, 1 + random.bounded(3)) : asciiWord(random);
            if (random.bounded(2))
                note += u' ';
        }
        return note;
    }
    case 4:
        return QString();
    default:
        return asciiWord(random);
    }
}

std::vector<PackedRow> randomList(QRandomGenerator &random, int fields)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    // Mostly one or two rows: the short lists are the ones whose bytes can
    // pass for UTF-8.
    for (int r = random.bounded(3) ? 1 + random.bounded(2) : 1 + random.bounded(20); r > 0; --r) {
        for (int f = 0; f < fields; ++f)
            builder.append(random.bounded(3) ? QString() : randomCell(random));
        rows.push_back(builder.take());
    }
    return rows;
}

bool isValidMultiByteUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && text.size() < bytes.size();
}

} // namespace

class tst_OwnFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gb2312HasItsCharacters();
    void namesThatAreAlsoUtf8_data();
    void namesThatAreAlsoUtf8();
    void randomListsReadBackEqual();
    void utf8FilesMadeElsewhere_data();
    void utf8FilesMadeElsewhere();
    void tooLittleToTellIsGb18030_data();
    void tooLittleToTellIsGb18030();
};

void tst_OwnFiles::gb2312HasItsCharacters()
{
    QCOMPARE(gb2312Hanzi().size(), 6763);
    QCOMPARE(gb2312Hanzi().first(), QStringLiteral("啊"));
    QCOMPARE(gb2312Hanzi().at(3754), QStringLiteral("座"));
    QCOMPARE(gb2312Hanzi().last(), QStringLiteral("齄"));
}

// Whole files of the program with nothing but such names: their bytes are
// valid UTF-8 (郑伟 would read as "֣ΰ"), and they must still come back.
void tst_OwnFiles::namesThatAreAlsoUtf8_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("郑伟") << QStringList{QStringLiteral("郑伟")};
    QTest::newRow("谢强") << QStringList{QStringLiteral("谢强")};
    QTest::newRow("叶平") << QStringList{QStringLiteral("叶平")};
    QTest::newRow("袁梅") << QStringList{QStringLiteral("袁梅")};
    QTest::newRow("稀") << QStringList{QStringLiteral("稀")};
    QTest::newRow("several names") << QStringList{QStringLiteral("郑伟"), QStringLiteral("谢强"),
                                                  QStringLiteral("叶平"), QStringLiteral("袁梅")};
    QTest::newRow("name and phone") << QStringList{QStringLiteral("郑伟"), QStringLiteral("013800138000")};
    QTest::newRow("name glued to letters") << QStringList{QStringLiteral("Tom郑伟")};
}

void tst_OwnFiles::namesThatAreAlsoUtf8()
{
    QFETCH(QStringList, cells);
    const std::vector<PackedRow> rows{packedRow(cells)};
    const int fields = int(cells.size());
    for (const bool tab : {false, true}) {
        const QByteArray bytes = encodeContactFile(tab ? writeTab(rows, fields) : writeCsv(rows, fields));
        if (cells.size() == 1 && !cells.first().startsWith(u'T'))
            QVERIFY(isValidMultiByteUtf8(bytes));
        const QString text = decodeContactFile(bytes);
        const ParsedRows back = tab ? readTab(text, fields) : readCsv(text, fields);
        const QString difference = rowsDifference(back.rows, rows, fields);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Random lists drawn from GB2312, written and read back. Among them are
// lists whose bytes are valid UTF-8 too; the test counts them so that it
// keeps testing what it means to.
void tst_OwnFiles::randomListsReadBackEqual()
{
    QRandomGenerator random(20261224);
    int alsoUtf8 = 0;
    for (int list = 0; list < 200000; ++list) {
        const int fields = random.bounded(3) ? 1 + random.bounded(3) : 21;
        const std::vector<PackedRow> rows = randomList(random, fields);
        const bool tab = random.bounded(2);
        const QByteArray bytes = encodeContactFile(tab ? writeTab(rows, fields) : writeCsv(rows, fields));
        const QString text = decodeContactFile(bytes);
        if (isValidMultiByteUtf8(bytes))
            ++alsoUtf8;
        const ParsedRows back = tab ? readTab(text, fields) : readCsv(text, fields);
        const QString difference = rowsDifference(back.rows, rows, fields);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("list %1: ").arg(list) + difference));
    }
    qInfo("%d of the lists were valid UTF-8 as well", alsoUtf8);
    QVERIFY(alsoUtf8 >= 50);
}

void tst_OwnFiles::utf8FilesMadeElsewhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("header and a contact")
        << QStringLiteral("姓名,电话,地址\r\n张三,13800138000,北京市海淀区中关村大街1号\r\n");
    QTest::newRow("two words") << QStringLiteral("你好");
    QTest::newRow("one character") << QStringLiteral("张\n");
    QTest::newRow("three characters") << QStringLiteral("\"王小明\"");
    QTest::newRow("one name") << QStringLiteral("\"王小明\"\r\n");
    QTest::newRow("rare name") << QStringLiteral("\"欧阳琪琪\",\"上海\"\n");
    QTest::newRow("note with punctuation") << QStringLiteral("备注：明天下午三点开会，地点待定。\n");
    QTest::newRow("latin names with capitals") << QStringLiteral("\"José\",\"Étienne\",\"Müller\",\"Øre\"\r\n");
    QTest::newRow("cyrillic") << QStringLiteral("Иван Петров,+7 495 123-45-67\n");
    QTest::newRow("greek") << QStringLiteral("Νίκος Παπαδόπουλος\n");
    QTest::newRow("emoji") << QStringLiteral("\"李雷\",\"\U0001F600\"\r\n");
    QTest::newRow("mixed") << QStringLiteral("Li Lei 李雷, li@example.com, 深圳\n");
}

void tst_OwnFiles::utf8FilesMadeElsewhere()
{
    QFETCH(QString, text);
    QCOMPARE(decodeContactFile(text.toUtf8()), text);
}

// Bytes whose UTF-8 reading is no clearly more common than their GB18030 one,
// or whose GB18030 reading is GB2312 throughout: in doubt, the program's own
// encoding wins.
void tst_OwnFiles::tooLittleToTellIsGb18030_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one accented letter") << QByteArray("Zo\xC3\xAB\n") << QStringLiteral("Zo毛\n");
    QTest::newRow("two characters glued to letters")
        << QByteArray("a\xC3\xA9" "b\xC3\xBC") << QStringLiteral("a茅b眉");
    QTest::newRow("lone emoji") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("馃榾");
    QTest::newRow("lower-case accents GB2312 reads too")
        << QByteArray("Jos\xC3\xA9,M\xC3\xBCller,Fran\xC3\xA7oise\r\n") << QStringLiteral("Jos茅,M眉ller,Fran莽oise\r\n");
}

void tst_OwnFiles::tooLittleToTellIsGb18030()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeContactFile(bytes), text);
    QCOMPARE(encodeContactFile(text), bytes);
}

QTEST_APPLESS_MAIN(tst_OwnFiles)
#include "tst_ownfiles.moc"
