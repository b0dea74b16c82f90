#include "platform/core/TextCodec.h"
#include "platform/core/TextCodecDetail.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray fixture(const QString &path)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

} // namespace

class tst_TextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTrip_data();
    void roundTrip();
    void everyCharacterRoundTrips();
    void gbkFileMadeByIconv();
    void piecesDecodeOnTheirOwn_data();
    void piecesDecodeOnTheirOwn();
    void largeTextsConvertInBoundedPieces_data();
    void largeTextsConvertInBoundedPieces();
    void largeGb18030WithoutCutsDecodes();
    void gb18030TableReadsAsTheConverter();
    void gb18030EveryPairReadsAsTheConverter();
    void utf8Validity_data();
    void utf8Validity();
};

void tst_TextCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("\"a\",\"007\"\r\n") << QStringLiteral("\"a\",\"007\"\r\n");

    QTest::newRow("utf-8 without mark") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD,x") << QStringLiteral("你好,x");
    QTest::newRow("utf-8 with mark, mark dropped")
        << QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD") << QStringLiteral("你好");
    QTest::newRow("utf-8 mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("utf-8 mark before ascii") << QByteArray("\xEF\xBB\xBF" "a,b") << QStringLiteral("a,b");
    QTest::newRow("utf-8 mark, then an invalid byte")
        << QByteArray("\xEF\xBB\xBF" "a\xFF" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("utf-8 four-byte emoji with mark") << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80")
                                                     << QStringLiteral("\U0001F600");
    QTest::newRow("lone emoji without mark is two gbk characters")
        << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("馃榾");

    QTest::newRow("gbk") << QByteArray("\xC4\xE3\xBA\xC3,x") << QStringLiteral("你好,x");
    QTest::newRow("gbk that starts like utf-8 (C3 A9 then more)")
        << QByteArray("\xC3\xA9\xC4\xE3") << QStringLiteral("茅你");
    QTest::newRow("overlong utf-8 form is gb18030") << QByteArray("\xC0\x80") << QStringLiteral("纮");
    QTest::newRow("utf-8 surrogate form is gb18030") << QByteArray("\xED\xA0\x80")
                                                      << QStringLiteral("頎€");
    QTest::newRow("utf-8 cut short is gb18030") << QByteArray("a\xE4\xBD") << QStringLiteral("a浣");
    QTest::newRow("gb18030 four-byte emoji") << QByteArray("\x94\x39\xFC\x36") << QStringLiteral("\U0001F600");
    QTest::newRow("gb18030 four-byte rare han") << QByteArray("\x95\x32\x82\x36") << QStringLiteral("\U00020000");

    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE" "A\0\x2D\x4E\x3D\xD8\x00\xDE", 10)
                               << QStringLiteral("A中\U0001F600");
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0A\x4E\x2D\xD8\x3D\xDE\x00", 10)
                               << QStringLiteral("A中\U0001F600");
    QTest::newRow("utf-16 mark only") << QByteArray("\xFF\xFE") << QString();
    QTest::newRow("utf-16 odd last byte") << QByteArray("\xFF\xFE" "A\0B", 5) << QStringLiteral("A\uFFFD");

    QTest::newRow("0x80 alone is the euro sign") << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("0x80 between ascii") << QByteArray("12\x80" "5") << QStringLiteral("12€5");
    QTest::newRow("0x80 between pairs") << QByteArray("\xC4\xE3\x80\xBA\xC3") << QStringLiteral("你€好");
    QTest::newRow("0x80 twice") << QByteArray("\x80\x80") << QStringLiteral("€€");
    QTest::newRow("0x80 as the second byte of a pair") << QByteArray("\x81\x80") << QStringLiteral("亐");
    QTest::newRow("0x80 after a pair ending in 0x80") << QByteArray("\x81\x80\x80") << QStringLiteral("亐€");
    QTest::newRow("0x80 trail, then pairs, then alone")
        << QByteArray("\xB0\x80\xC4\xE3\x81\x80\x80,") << QStringLiteral("皜你亐€,");
    QTest::newRow("0x80 after a four-byte character")
        << QByteArray("\x94\x39\xFC\x36\x80") << QStringLiteral("\U0001F600€");
    QTest::newRow("0x80 after an invalid byte") << QByteArray("\xFF\x80") << QStringLiteral("\uFFFD€");
    QTest::newRow("0x80 after a broken four-byte start")
        << QByteArray("\x81\x30\x80") << QStringLiteral("\uFFFD0€");

    QTest::newRow("invalid byte 0xFF") << QByteArray("a\xFF" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("lead byte before a non-trail byte")
        << QByteArray("a\xB0 b") << QStringLiteral("a\uFFFD b");
    QTest::newRow("lead byte at the end") << QByteArray("a\xB0") << QStringLiteral("a\uFFFD");
    QTest::newRow("four-byte sequence cut short")
        << QByteArray("a\x81\x30\x81") << QStringLiteral("a\uFFFD");
    QTest::newRow("cut short after a lone 0x80") << QByteArray("\x80\xB0") << QStringLiteral("€\uFFFD");
}

void tst_TextCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeContactFile(bytes), text);
}

void tst_TextCodec::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("\"a\",\"b\"\r\n") << QByteArray("\"a\",\"b\"\r\n");
    QTest::newRow("chinese as in code page 936") << QStringLiteral("你好") << QByteArray("\xC4\xE3\xBA\xC3");
    QTest::newRow("punctuation as in code page 936")
        << QStringLiteral("——·，") << QByteArray("\xA1\xAA\xA1\xAA\xA1\xA4\xA3\xAC");
    QTest::newRow("euro sign as code page 936's single byte")
        << QStringLiteral("12€") << QByteArray("12\x80");
    QTest::newRow("euro sign after a pair ending in 0x80")
        << QStringLiteral("亐€亐") << QByteArray("\x81\x80\x80\x81\x80");
    QTest::newRow("emoji in four bytes") << QStringLiteral("\U0001F600") << QByteArray("\x94\x39\xFC\x36");
    QTest::newRow("rare han in four bytes") << QStringLiteral("\U00020000") << QByteArray("\x95\x32\x82\x36");
    QTest::newRow("lone surrogate written as U+FFFD")
        << (QStringLiteral("a") + QChar(0xD800) + u'b') << QByteArray("a\x84\x31\xA4\x37" "b");
    QTest::newRow("surrogates in the wrong order")
        << (QString(QChar(0xDE00)) + QChar(0xD83D)) << QByteArray("\x84\x31\xA4\x37\x84\x31\xA4\x37");
}

void tst_TextCodec::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeContactFile(text), bytes);
}

void tst_TextCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("emoji") << QStringLiteral("张伟 \U0001F600 手机");
    QTest::newRow("rare han") << QStringLiteral("\U00020000\U0002A6D6 姓名");
    QTest::newRow("euro signs among pairs ending in 0x80") << QStringLiteral("€亐€€亐,€");
    QTest::newRow("characters code page 936 lacks") << QStringLiteral("é ñ ß ㄱ ♫ \u0080 \uFFFF");
    QTest::newRow("only a character 936 lacks") << QStringLiteral("\u00E9");
}

void tst_TextCodec::roundTrip()
{
    QFETCH(QString, text);
    QCOMPARE(decodeContactFile(encodeContactFile(text)), text);
}

// Catches a euro sign, a 0x80 second byte or a four-byte form going wrong
// anywhere in the code space.
void tst_TextCodec::everyCharacterRoundTrips()
{
    QString text = QStringLiteral("中文,");
    for (char32_t u = 0x20; u < 0x110000; u += u < 0x10000 ? 1 : 0x3F) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char32_t c = u;
        text += QString::fromUcs4(&c, 1);
    }
    const QString back = decodeContactFile(encodeContactFile(text));
    if (back != text) {
        qsizetype at = 0;
        while (at < std::min(back.size(), text.size()) && back[at] == text[at])
            ++at;
        QFAIL(qPrintable(QStringLiteral("first difference at U+%1")
                             .arg(text.mid(at, 2).toUcs4().value(0), 4, 16, QChar(u'0'))));
    }
}

void tst_TextCodec::gbkFileMadeByIconv()
{
    // contacts.csv is contacts.utf8.csv after `iconv -f UTF-8 -t GBK`.
    const QByteArray gbk = fixture(QStringLiteral("csv-gbk/contacts.csv"));
    const QString text = QString::fromUtf8(fixture(QStringLiteral("csv-gbk/contacts.utf8.csv")));
    QVERIFY(text.contains(u'€'));
    QCOMPARE(decodeContactFile(gbk), text);
    QCOMPARE(encodeContactFile(text), gbk);
}

void tst_TextCodec::piecesDecodeOnTheirOwn_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("gb18030") << int(ContactEncoding::Gb18030);
    QTest::newRow("utf-8") << int(ContactEncoding::Utf8);
    QTest::newRow("utf-16 le") << int(ContactEncoding::Utf16Le);
    QTest::newRow("utf-16 be") << int(ContactEncoding::Utf16Be);
}

// Random bytes, biased towards what the encodings hold (lead and trail bytes,
// 0x80, digits, line ends), cut wherever contactPieceCut allows: the pieces
// decode to exactly the text of the whole.
void tst_TextCodec::piecesDecodeOnTheirOwn()
{
    QFETCH(int, encoding);
    const auto chosen = ContactEncoding(encoding);
    static const QByteArray alphabet("\x80\x81\x30\x39\xB0\xA1\xFE\xFF\xE4\xBD\xA0\xF0\x9F\xC3\xA9"
                                     "\xD8\xDC\x00\r\n\t,\"a0", 25);
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        for (int i = random.bounded(1, 200); i > 0; --i)
            bytes += alphabet.at(random.bounded(int(alphabet.size())));
        const QString whole = decodeContactPiece(bytes, chosen);
        QString joined;
        for (qsizetype from = 0; from < bytes.size();) {
            const qsizetype cut = contactPieceCut(bytes, from + 1 + random.bounded(8), chosen);
            joined += decodeContactPiece(QByteArrayView(bytes).sliced(from, cut - from), chosen);
            from = cut;
        }
        QVERIFY2(joined == whole, bytes.toHex().constData());
    }
}

void tst_TextCodec::largeTextsConvertInBoundedPieces_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("gb18030") << QByteArray();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("utf-16 le with mark") << QByteArray("\xFF\xFE");
}

// Texts far beyond one converter call and one thread's piece: the whole comes
// back, and agrees with the same text converted in small pieces.
void tst_TextCodec::largeTextsConvertInBoundedPieces()
{
    QFETCH(QByteArray, mark);
    const QString record = QStringLiteral("\"张伟\",\"013800138000\",\"€5 \U0001F600 北京市海淀区\",\"x\"\r\n");
    QString text;
    text.reserve(40'000'000);
    while (text.size() < 40'000'000 - record.size())
        text += record;

    QByteArray bytes = mark;
    if (mark.isEmpty()) {
        const QByteArray encoded = encodeContactFile(text);
        QByteArray reference;
        for (qsizetype from = 0; from < text.size(); from += 100 * record.size())
            reference += encodeContactPiece(QStringView(text).sliced(from, std::min(100 * record.size(), text.size() - from)));
        QVERIFY(encoded == reference);
        bytes += encoded;
    } else if (mark.startsWith('\xEF')) {
        bytes += text.toUtf8();
    } else {
        bytes += QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    QVERIFY(decodeContactFile(bytes) == text);
}

// A hostile file without a single byte below 0x30 can be cut nowhere; it
// still decodes, in bounded calls, to the whole text.
void tst_TextCodec::largeGb18030WithoutCutsDecodes()
{
    const QByteArray bytes = QByteArray("\xD6\xD0").repeated(20'000'000);
    const QString text = decodeContactFile(bytes);
    QCOMPARE(text.size(), 20'000'000);
    QVERIFY(text == QString(20'000'000, QChar(u'中')));
}

namespace {

QByteArray sequence(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// A random GB18030-like sequence, weighted towards what the table-driven
// decoder must hand to the converter, or must not.
QByteArray randomGb18030Token(QRandomGenerator &random)
{
    const auto byteIn = [&](int first, int last) { return char(random.bounded(first, last + 1)); };
    const auto lead = [&] { return byteIn(0x81, 0xFE); };
    const auto trail = [&] { return random.bounded(3) ? byteIn(0x80, 0xFE) : byteIn(0x40, 0x7E); };
    const auto digit = [&] { return byteIn(0x30, 0x39); };
    switch (random.bounded(16)) {
    case 0:
    case 1:
    case 2:
        return sequence({lead(), trail()});
    case 3: // GB2312's Chinese characters, as in names and addresses
        return sequence({byteIn(0xB0, 0xF7), byteIn(0xA1, 0xFE)});
    case 4: // a lead byte before a byte that is no trail
        return sequence({lead(), "\x7F\xFF\x20,\"\r\n\t:"[random.bounded(9)]});
    case 5: // four bytes: valid, unmapped or beyond the code space
        return sequence({byteIn(0x81, 0x84), digit(), lead(), digit()});
    case 6:
        return sequence({byteIn(0x90, 0xFE), digit(), lead(), digit()});
    case 7: { // four bytes broken after the second or third byte
        QByteArray bytes = sequence({lead(), digit()});
        if (random.bounded(2))
            bytes += random.bounded(2) ? byteIn(0x00, 0x80) : char(0xFF);
        else
            bytes += sequence({lead(), random.bounded(2) ? byteIn(0x3A, 0x7F) : byteIn(0x00, 0x2F)});
        return bytes;
    }
    case 8: { // byte-order mark, U+FFFD, the euro sign in two bytes, an emoji
        static const char *const fixed[] = {"\x84\x31\x95\x33", "\x84\x31\xA4\x37", "\xA2\xE3",
                                            "\x94\x39\xFC\x36"};
        return QByteArray(fixed[random.bounded(4)]);
    }
    case 9:
        return random.bounded(2) ? QByteArray("\x80") : sequence({lead(), '\x80'});
    case 10:
        return QByteArray("\xFF");
    case 11:
        return QByteArray(1, "\",\r\n \t\0."[random.bounded(8)]);
    case 12:
        return QByteArray(1, byteIn(0x30, 0x7F));
    case 13: { // a long ASCII run, to cross the blocks read at once
        QByteArray bytes;
        for (int i = random.bounded(8, 70); i > 0; --i)
            bytes += byteIn(0x20, 0x7E);
        return bytes;
    }
    default:
        return QByteArray(1, byteIn(0x00, 0xFF));
    }
}

QString firstDifference(const QByteArray &bytes, const QString &got, const QString &expected)
{
    qsizetype at = 0;
    while (at < std::min(got.size(), expected.size()) && got[at] == expected[at])
        ++at;
    return QStringLiteral("%1: unit %2, got %3, expected %4")
        .arg(QString::fromLatin1(bytes.toHex(' ')))
        .arg(at)
        .arg(at < got.size() ? QString::number(got[at].unicode(), 16) : QStringLiteral("end"))
        .arg(at < expected.size() ? QString::number(expected[at].unicode(), 16) : QStringLiteral("end"));
}

} // namespace

// Random bytes of every kind, and sequences cut short by the end: the table
// gives exactly the converter's text.
void tst_TextCodec::gb18030TableReadsAsTheConverter()
{
    QRandomGenerator random(18030);
    for (int round = 0; round < 30000; ++round) {
        QByteArray bytes;
        for (int i = random.bounded(1, 24); i > 0; --i)
            bytes += randomGb18030Token(random);
        switch (random.bounded(4)) {
        case 0:
            bytes += sequence({char(random.bounded(0x81, 0xFF))});
            break;
        case 1:
            bytes += sequence({char(random.bounded(0x81, 0xFF)), char(random.bounded(0x30, 0x3A))});
            break;
        case 2:
            bytes += sequence({char(random.bounded(0x81, 0xFF)), char(random.bounded(0x30, 0x3A)),
                                char(random.bounded(0x81, 0xFF))});
            break;
        default:
            break;
        }
        const QString got = decodeContactPiece(bytes, ContactEncoding::Gb18030);
        const QString expected = TextCodecDetail::decodeGb18030ByConverter(bytes);
        if (got != expected)
            QFAIL(qPrintable(firstDifference(bytes, got, expected)));
    }
}

// Every pair of a lead and a trail byte, all in one text, and each after a
// comma: the table holds the converter's own reading of each.
void tst_TextCodec::gb18030EveryPairReadsAsTheConverter()
{
    QByteArray pairs;
    QByteArray separated;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            pairs += char(lead);
            pairs += char(trail);
            separated += ',';
            separated += char(lead);
            separated += char(trail);
        }
    }
    for (const QByteArray &bytes : {pairs, separated}) {
        const QString got = decodeContactPiece(bytes, ContactEncoding::Gb18030);
        const QString expected = TextCodecDetail::decodeGb18030ByConverter(bytes);
        if (got != expected)
            QFAIL(qPrintable(firstDifference(bytes.first(64), got, expected)));
    }
}

void tst_TextCodec::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("a,b\r\n") << true;
    QTest::newRow("chinese") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD") << true;
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("sequence cut at the end") << QByteArray("a\xE4\xBD") << false;
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("gbk 郑伟, also utf-8") << QByteArray("\xD6\xA3\xCE\xB0") << true;
    QTest::newRow("gbk 中文") << QByteArray("\xD6\xD0\xCE\xC4") << false;
}

void tst_TextCodec::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QTEST(isUtf8(bytes), "valid");
}

QTEST_APPLESS_MAIN(tst_TextCodec)
#include "tst_textcodec.moc"
