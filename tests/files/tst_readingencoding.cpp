#include "files/format/ContactTextWriters.h"
#include "files/format/CsvFormat.h"
#include "files/format/ParallelRead.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

#include "LocaleContacts.h"
#include "RowsTestSupport.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <random>

// How often a file without a byte-order mark is read in the wrong encoding,
// measured over generated files: lists made by other programs in UTF-8, in
// the languages of many places, and lists of ours in GB18030 made of the
// Chinese characters whose bytes are valid UTF-8 as well. Each row reports
// its rate and fails above its goal: under 1% for files of one contact,
// under 0.1% from ten contacts on.

namespace {

// The 1920 GBK characters of leads C2-DF and trails 80-BF: each of their
// byte pairs is also one UTF-8 character, so any text of them and ASCII is
// valid UTF-8 as a whole. With `gb2312Only`, those of GB2312 (trails A1-BF).
const QStringList &alsoUtf8Characters(bool gb2312Only)
{
    static const auto make = [](bool onlyGb2312) {
        QStringList list;
        QStringDecoder decoder("GB18030");
        for (int lead = 0xC2; lead <= 0xDF; ++lead) {
            for (int trail = onlyGb2312 ? 0xA1 : 0x80; trail <= 0xBF; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                list << decoder.decode(QByteArrayView(pair, 2));
            }
        }
        return list;
    };
    static const QStringList all = make(false);
    static const QStringList gb2312 = make(true);
    return gb2312Only ? gb2312 : all;
}

QString alsoUtf8Text(std::mt19937 &random, int count, bool gb2312Only)
{
    const QStringList &characters = alsoUtf8Characters(gb2312Only);
    QString text;
    for (int i = 0; i < count; ++i)
        text += characters[std::uniform_int_distribution<qsizetype>(0, characters.size() - 1)(random)];
    return text;
}

QString fileText(const QList<QStringList> &contacts, bool tab)
{
    const std::vector<PackedRow> rows = packedRows(contacts);
    const int fields = int(contacts.first().size());
    return tab ? writeTab(rows, fields) : writeCsv(rows, fields);
}

bool hasMultiByte(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return true;
    }
    return false;
}

// One contact of ours as short lists hold them: a Latin or Chinese name, a
// phone number, now and then a city and a note, the Chinese ones made of
// the characters above.
QStringList ourContact(std::mt19937 &random, bool gb2312Only)
{
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    const auto cjk = [&](int low, int high) {
        return alsoUtf8Text(random, std::uniform_int_distribution<int>(low, high)(random), gb2312Only);
    };
    static const QStringList latin{QStringLiteral("Tom"), QStringLiteral("Mary"), QStringLiteral("Li Lei"),
                                   QStringLiteral("Kevin"), QStringLiteral("Anna")};
    QStringList f(21);
    if (chance(50)) {
        f[0] = cjk(2, 3);
        if (chance(20))
            f[1] = latin[std::uniform_int_distribution<qsizetype>(0, latin.size() - 1)(random)];
    } else {
        f[0] = latin[std::uniform_int_distribution<qsizetype>(0, latin.size() - 1)(random)];
    }
    f[6] = QStringLiteral("09") + QString::number(std::uniform_int_distribution<int>(10000000, 99999999)(random));
    if (chance(30))
        f[10] = cjk(2, 2);
    if (chance(50))
        f[18] = cjk(2, 6);
    if (chance(10))
        f[9] = cjk(2, 4) + QString::number(std::uniform_int_distribution<int>(1, 300)(random)) + cjk(1, 1);
    return f;
}

} // namespace

class tst_ReadingEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void madeElsewhereReadAsUtf8_data();
    void madeElsewhereReadAsUtf8();
    void oursReadAsGb18030_data();
    void oursReadAsGb18030();
    void twoCharacterListsOfOurs();
    void chosenEncodingReadsInPieces_data();
    void chosenEncodingReadsInPieces();
};

void tst_ReadingEncoding::madeElsewhereReadAsUtf8_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<int>("files");
    QTest::addColumn<double>("goal");
    for (const QString &locale : LocaleContacts::locales()) {
        QTest::addRow("%s, one contact", qPrintable(locale)) << locale << 1 << 2000 << 0.01;
        QTest::addRow("%s, ten contacts", qPrintable(locale)) << locale << 10 << 1000 << 0.001;
    }
}

// UTF-8 without a byte-order mark, as other programs write it.
void tst_ReadingEncoding::madeElsewhereReadAsUtf8()
{
    QFETCH(QString, locale);
    QFETCH(int, contacts);
    QFETCH(int, files);
    QFETCH(double, goal);
    LocaleContacts generator(locale, 20261225);
    int counted = 0;
    int misread = 0;
    QString example;
    for (int file = 0; file < files; ++file) {
        QList<QStringList> list;
        for (int c = 0; c < contacts; ++c)
            list << generator.nextFields();
        const QString text = fileText(list, file % 2);
        const QByteArray bytes = text.toUtf8();
        if (!hasMultiByte(bytes))
            continue;
        ++counted;
        if (decodeContactFile(bytes) != text) {
            ++misread;
            if (misread <= 3)
                qInfo("misread: %s", qPrintable(text.simplified().left(100)));
            if (example.isEmpty())
                example = text.left(120);
        }
    }
    QVERIFY(counted > files / 2);
    const double rate = double(misread) / counted;
    qInfo("%s, %d contact(s) a file: %d of %d files misread (%.3f%%)", qPrintable(locale), contacts, misread,
          counted, 100 * rate);
    QVERIFY2(rate <= goal, qPrintable(QStringLiteral("for example: ") + example));
}

void tst_ReadingEncoding::oursReadAsGb18030_data()
{
    QTest::addColumn<bool>("gb2312Only");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<int>("files");
    QTest::addColumn<double>("goal");
    QTest::newRow("GBK, one contact") << false << 1 << 20000 << 0.01;
    QTest::newRow("GBK, ten contacts") << false << 10 << 3000 << 0.001;
    QTest::newRow("GB2312, one contact") << true << 1 << 20000 << 0.01;
    QTest::newRow("GB2312, ten contacts") << true << 10 << 3000 << 0.001;
}

// Lists of ours whose every byte is valid UTF-8 too, as written: with no
// record of having written them, they must still read back as they were.
void tst_ReadingEncoding::oursReadAsGb18030()
{
    QFETCH(bool, gb2312Only);
    QFETCH(int, contacts);
    QFETCH(int, files);
    QFETCH(double, goal);
    std::mt19937 random(20261225);
    int misread = 0;
    QString example;
    for (int file = 0; file < files; ++file) {
        QList<QStringList> list;
        for (int c = 0; c < contacts; ++c)
            list << ourContact(random, gb2312Only);
        const QString text = fileText(list, file % 2);
        const QByteArray bytes = encodeContactFile(text);
        QVERIFY(isUtf8(bytes));
        if (decodeContactFile(bytes) != text) {
            ++misread;
            if (misread <= 3)
                qInfo("misread: %s", qPrintable(text.simplified().left(100)));
            if (example.isEmpty())
                example = text.left(120);
        }
    }
    const double rate = double(misread) / files;
    qInfo("%d contact(s) a file: %d of %d files misread (%.3f%%)", contacts, misread, files, 100 * rate);
    QVERIFY2(rate <= goal, qPrintable(QStringLiteral("for example: ") + example));
}

// A list of one cell of two such characters: every pair whose first
// character is one in seven of them (a fixed selection, so that the test
// stays quick), 527,000 lists.
void tst_ReadingEncoding::twoCharacterListsOfOurs()
{
    const QStringList &characters = alsoUtf8Characters(false);
    int lists = 0;
    int misread = 0;
    QString example;
    for (qsizetype first = 0; first < characters.size(); first += 7) {
        for (const QString &second : characters) {
            const QString text = characters[first] + second;
            ++lists;
            if (decodeContactFile(encodeContactFile(text)) != text) {
                ++misread;
                if (example.isEmpty())
                    example = text;
            }
        }
    }
    const double rate = double(misread) / lists;
    qInfo("two characters: %d of %d lists misread (%.3f%%)", misread, lists, 100 * rate);
    QVERIFY2(rate <= 0.01, qPrintable(QStringLiteral("for example: ") + example));
}

// A file read in an encoding chosen for it, in pieces small enough that
// they end inside records: the same rows as its text, whatever the bytes
// would suggest.
void tst_ReadingEncoding::chosenEncodingReadsInPieces_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("cells");
    // Characters every one of the encodings has.
    const QStringList cells{QStringLiteral("Zo毛"), QStringLiteral("陳志明"), QStringLiteral("0912345678"),
                            QStringLiteral("視訊 會議"), QStringLiteral("a,\"b\"\r\nc")};
    // Bytes the detection takes for UTF-8 (Zoë, Müller).
    QTest::newRow("GB18030 that is UTF-8 too")
        << QStringLiteral("GB18030") << QByteArray() << int(ContactEncoding::Gb18030)
        << QStringList{QStringLiteral("Zo毛"), QStringLiteral("M眉ller"), QStringLiteral("0912345678"),
                       QStringLiteral("Jos茅"), QStringLiteral("a,\"b\"\r\nc")};
    QTest::newRow("Big5") << QStringLiteral("Big5") << QByteArray() << int(ContactEncoding::Big5) << cells;
    QTest::newRow("UTF-8 with its mark") << QStringLiteral("UTF-8") << QByteArray("\xEF\xBB\xBF")
                                         << int(ContactEncoding::Utf8) << cells;
    QTest::newRow("UTF-16 big-endian without a mark")
        << QStringLiteral("UTF-16BE") << QByteArray() << int(ContactEncoding::Utf16Le) << cells;
}

void tst_ReadingEncoding::chosenEncodingReadsInPieces()
{
    QFETCH(QString, encoder);
    QFETCH(QByteArray, mark);
    QFETCH(int, chosen);
    QFETCH(QStringList, cells);
    QList<QStringList> contacts;
    for (int i = 0; i < 40; ++i)
        contacts << QStringList{cells[i % 5], cells[(i + 1) % 5], cells[(i + 2) % 5]};
    const QString text = fileText(contacts, false);
    QStringEncoder encode(qPrintable(encoder));
    QByteArray bytes = mark + QByteArray(encode.encode(text));
    QVERIFY(!encode.hasError());
    ContactReadOptions options;
    options.pieceBytes = 64;
    if (encoder == u"GB18030")
        QVERIFY(readContactBytes(bytes, FileKind::Csv, 3, options) != packedRows(contacts));
    options.encoding = ContactEncoding(chosen);
    const std::vector<PackedRow> rows = readContactBytes(bytes, FileKind::Csv, 3, options);
    const QString difference = rowsDifference(rows, packedRows(contacts), 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_APPLESS_MAIN(tst_ReadingEncoding)
#include "tst_readingencoding.moc"
