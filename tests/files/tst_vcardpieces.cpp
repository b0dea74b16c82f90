#include "files/format/ContactFields.h"
#include "files/format/VCardFormat.h"
#include "platform/core/ProgramError.h"

#include "RowsTestSupport.h"

#include <QTest>

// The vCard reader and writer cut their work into pieces for the threads:
// whatever the pieces and the threads, the contacts read and the bytes
// written are those of one piece on one thread. Tiny pieces put a piece's
// edge beside every line of these files.

namespace {

using namespace ContactField;

// The cards of a file, one after another, with `lineEnd` after every line.
QByteArray cards(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + lineEnd;
    return bytes;
}

QByteArray person(int n, const QByteArray &extra = {})
{
    const QByteArray id = QByteArray::number(n);
    QByteArray card = "BEGIN:VCARD\nVERSION:3.0\nUID:urn:uuid:p-" + id + "\nN:张;" + id + ";;;\nFN:张" + id
        + "\nTEL;TYPE=CELL:1380000" + id + "\nTEL:1390000" + id + "\nTEL:1390000" + id + "\n";
    if (!extra.isEmpty())
        card += extra + "\n";
    return card + "END:VCARD";
}

QList<QByteArray> people(int count, const QByteArray &extra = {})
{
    QList<QByteArray> lines;
    for (int n = 0; n < count; ++n)
        lines += person(n, extra).split('\n');
    return lines;
}

// What a read gives, or the message it failed with.
struct Outcome
{
    std::vector<PackedRow> rows;
    int groups = -1;
    QString failure;
};

Outcome readWith(const QByteArray &bytes, const VCardReadOptions &options)
{
    Outcome outcome;
    try {
        VCardRead read = readVCards(bytes, options);
        outcome.rows = std::move(read.rows);
        outcome.groups = read.groups;
    } catch (const ProgramError &error) {
        outcome.failure = error.message();
    }
    return outcome;
}

} // namespace

class tst_VCardPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readInPieces_data();
    void readInPieces();
    void writeInPieces();
};

void tst_VCardPieces::readInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("CR LF line ends") << cards(people(12));
    QTest::newRow("LF line ends") << cards(people(12), "\n");
    QTest::newRow("CR line ends") << cards(people(6), "\r");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + cards(people(8));
    QTest::newRow("empty lines between cards") << cards(people(6), "\r\n\r\n");

    // A long note folded into many physical lines; one continuation line
    // holds what would be a card's start but for its leading space.
    QList<QByteArray> folded = people(4, "NOTE:第一行很长的备注文字，一直写下去");
    for (int n = 0; n < 4; ++n)
        folded << "BEGIN:VCARD" << "FN:Folded " + QByteArray::number(n) << "NOTE:start of a long note that"
               << " goes on and on" << " BEGIN:VCARD" << "\tand ends here" << "END:VCARD";
    QTest::newRow("folded lines") << cards(folded);

    // A soft break at a line's end joins the next line whatever it holds,
    // even a mark that would start a card.
    QList<QByteArray> soft = people(3);
    soft << "BEGIN:VCARD" << "FN:Soft" << "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E4=B8=AD=E6=96=87=" << "BEGIN:VCARD"
         << "=0D=0Aafter the mark=" << "" << "END:VCARD";
    soft += people(3, "ADR;ENCODING=QUOTED-PRINTABLE:;;Main=\n Street;Town;;;");
    soft << "BEGIN:VCARD" << "FN:Last" << "NOTE;QUOTED-PRINTABLE:ends with a soft break=" << "END:VCARD";
    QTest::newRow("quoted-printable soft breaks") << cards(soft);
    QTest::newRow("quoted-printable soft breaks, LF") << cards(soft, "\n");

    // Group cards before and after their members, in other pieces, naming
    // members twice, members that are not in the file, and a member with
    // a category of its own.
    QList<QByteArray> groups;
    groups << "BEGIN:VCARD" << "VERSION:4.0" << "KIND:group" << "FN:同事" << "MEMBER:urn:uuid:p-1"
           << "MEMBER:urn:uuid:P-5" << "MEMBER:urn:uuid:missing" << "END:VCARD";
    groups += people(8, "CATEGORIES:朋友");
    groups << "BEGIN:VCARD" << "X-ADDRESSBOOKSERVER-KIND:group" << "N:家人;;;;" << "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:p-5"
           << "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:p-7" << "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:p-5" << "END:VCARD";
    groups += person(1).split('\n'); // a second card with the same UID: not the member
    groups << "BEGIN:VCARD" << "KIND:group" << "FN:同事" << "MEMBER:urn:uuid:p-2" << "END:VCARD";
    QTest::newRow("groups") << cards(groups);
    QTest::newRow("groups, folded UIDs") << cards(groups).replace("UID:urn:uuid:p-", "UID:urn:u\r\n uid:p-");

    // Values in GB18030 in one card only: every card is read as GB18030.
    QList<QByteArray> gb = people(6);
    gb << "BEGIN:VCARD" << "N:\xD5\xC5;\xCE\xB0;;;" << "END:VCARD";
    gb += people(2);
    QTest::newRow("GB18030 in one card") << cards(gb);

    // A card inside a card, and a card cut short: the whole file decides.
    QList<QByteArray> nested = people(3);
    nested << "BEGIN:VCARD" << "FN:Outer" << "BEGIN:VCARD" << "FN:Inner" << "END:VCARD" << "NOTE:outer again"
           << "END:VCARD";
    nested += people(3);
    QTest::newRow("card within a card") << cards(nested);
    QList<QByteArray> cut = people(5);
    cut << "BEGIN:VCARD" << "FN:Cut short";
    QTest::newRow("last card cut short") << cards(cut);
    QList<QByteArray> cutInside = people(2);
    cutInside << "BEGIN:VCARD" << "FN:Never ended";
    cutInside += people(3);
    QTest::newRow("card never ended") << cards(cutInside);
}

void tst_VCardPieces::readInPieces()
{
    QFETCH(QByteArray, bytes);
    const Outcome whole = readWith(bytes, {bytes.size() + 1, 1});
    QVERIFY(whole.failure.isEmpty() == (whole.groups >= 0));
    for (const qsizetype pieceBytes : {1, 5, 40, 170, 600}) {
        for (const int threads : {1, 2, 4}) {
            const Outcome pieces = readWith(bytes, {pieceBytes, threads});
            const QByteArray where = QByteArray::number(pieceBytes) + " bytes, " + QByteArray::number(threads) + " threads";
            QVERIFY2(pieces.failure == whole.failure, where);
            QVERIFY2(pieces.groups == whole.groups, where);
            QVERIFY2(pieces.rows == whole.rows, where);
        }
    }
    // And the result is what the reader gives without options.
    const Outcome plain = readWith(bytes, {});
    QCOMPARE(plain.failure, whole.failure);
    QVERIFY(plain.rows == whole.rows);
}

void tst_VCardPieces::writeInPieces()
{
    QList<QStringList> table;
    for (int n = 0; n < 23; ++n) {
        QStringList cells;
        for (int field = 0; field < Count; ++field)
            cells << QString();
        cells[FamilyName] = n % 3 ? QStringLiteral("张伟") : QStringLiteral("Smith");
        cells[GivenName] = n % 2 ? QStringLiteral("David") : QString();
        cells[Mobile] = QStringLiteral("1380000%1").arg(n);
        cells[Notes] = QString(n * 7, QChar(u'长')) + QStringLiteral("\r\nline, two; \\ end");
        cells[Category] = QStringLiteral("家人,朋友");
        table << cells;
    }
    table << table[4] << table[4]; // equal rows get UIDs of their own
    const std::vector<PackedRow> rows = packedRows(table);
    const QByteArray whole = writeVCards(rows, {rows.size() + 1, 1});
    QCOMPARE(writeVCards(rows), whole);
    for (const std::size_t perPiece : {1, 2, 5}) {
        for (const int threads : {1, 2, 4})
            QVERIFY2(writeVCards(rows, {perPiece, threads}) == whole, QByteArray::number(int(perPiece)));
    }
    QVERIFY(readVCards(whole).rows.size() == rows.size());
}

QTEST_GUILESS_MAIN(tst_VCardPieces)
#include "tst_vcardpieces.moc"
