#include "DavTestServer.h"
#include "SyncRig.h"

#include "sync/model/CardProperties.h"

#include <QTest>

using namespace ContactField;

namespace {

// A phone's card: a photo (folded base64) and properties with no column.
const QByteArray kPhotoCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:phone-photo-1\r\n"
    "N:孙;丽;;;\r\n"
    "FN:孙丽\r\n"
    "TEL;TYPE=CELL:13500000000\r\n"
    "TEL;TYPE=CELL:13600000000\r\n"
    "IMPP;X-SERVICE-TYPE=WeChat:x-wechat:sunli\r\n"
    "X-ANNIVERSARY:2010-05-01\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDA\r\n"
    " sLCgsLDQ4SEA0OEQ4LCxAWEBETFBUVFQwPFxgWFBgSFBUU/9sAQwEDBAQFBAUJBQUJFA0LDRQU\r\n"
    "END:VCARD\r\n";

QByteArray simpleCard(const QString &uid, const ContactCells &cells)
{
    return newCard(uid, cells).toBytes();
}

int rowsNamed(const std::vector<ContactCells> &rows, const QString &family)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const ContactCells &c) { return c[FamilyName] == family; }));
}

const ContactCells *rowNamed(const std::vector<ContactCells> &rows, const QString &family)
{
    for (const ContactCells &c : rows)
        if (c[FamilyName] == family)
            return &c;
    return nullptr;
}

} // namespace

class tst_SyncEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoWay_data();
    void twoWay();
    void conflicts_data();
    void conflicts();
    void manyDeletionsAsk();

private:
    void servers();
};

void tst_SyncEngine::init()
{
    static QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
}

void tst_SyncEngine::servers()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavTestServer::Radicale);
    QTest::newRow("xandikos") << int(DavTestServer::Xandikos);
}

void tst_SyncEngine::twoWay_data()
{
    servers();
}

// First sync both ways, an edit on each side (one of them on a card with a
// photo), deletions on each side, and rounds with nothing new that change
// nothing.
void tst_SyncEngine::twoWay()
{
    QFETCH(int, kind);
    DavTestServer server{DavTestServer::Kind(kind)};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    ListSide list(server.addressBook(), server.user(), server.password());
    PhoneSide phone(server.addressBook(), server.user(), server.password());

    // First sync: three rows here, two cards there, one contact on both.
    QVERIFY(phone.put(u"photo.vcf"_qs, kPhotoCard));
    QVERIFY(phone.put(u"zhou.vcf"_qs, simpleCard(u"zhou"_qs, person(u"周"_qs, u"杰"_qs, u"0101"_qs))));
    // A group of contacts as phones write it: not a contact, left alone.
    QVERIFY(phone.put(u"group.vcf"_qs, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:group-1\r\nN:家人;;;;\r\nFN:家人\r\n"
                                       "X-ADDRESSBOOKSERVER-KIND:group\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:zhou\r\n"
                                       "END:VCARD\r\n"));
    list.rows = {person(u"张"_qs, u"伟"_qs, u"0138"_qs), person(u"李"_qs, u"娜"_qs, u"0139"_qs),
                 person(u"周"_qs, u"杰"_qs, u"0101"_qs), ContactCells{}};
    SyncOutcome first = list.sync();
    QVERIFY2(first.ok, qPrintable(first.failure.text));
    QCOMPARE(first.sent, 2);
    QCOMPARE(first.received, 1);
    QCOMPARE(first.conflicts, 0);
    QCOMPARE(int(phone.cards().size()), 5);
    QCOMPARE(rowsNamed(list.rows, u"家人"_qs), 0);
    QCOMPARE(rowsNamed(list.rows, u"孙"_qs), 1);
    QCOMPARE(rowsNamed(list.rows, u"周"_qs), 1);
    QCOMPARE(rowNamed(list.rows, u"孙"_qs)->at(Mobile), u"13500000000"_qs);

    // Nothing new: nothing moves.
    SyncOutcome quiet = list.sync();
    QVERIFY2(quiet.ok, qPrintable(quiet.failure.text));
    QCOMPARE(quiet.sent + quiet.received + quiet.conflicts, 0);

    // An edit on each side; the photo card edited here.
    for (ContactCells &c : list.rows)
        if (c[FamilyName] == u"孙")
            c[Mobile] = u"13511111111"_qs;
    PhoneSide::Card zhang = phone.cardWith(u"张"_qs);
    CardProperties zhangCard;
    QVERIFY(CardProperties::parse(zhang.data, zhangCard));
    ContactCells zhangBefore = cardCells(zhangCard), zhangAfter = zhangBefore;
    zhangAfter[Email] = u"zw@example.com"_qs;
    writeCells(zhangCard, zhangBefore, zhangAfter);
    QVERIFY(phone.put(zhang.href, zhangCard.toBytes(), zhang.etag));
    SyncOutcome edits = list.sync();
    QVERIFY2(edits.ok, qPrintable(edits.failure.text));
    QCOMPARE(edits.sent, 1);
    QCOMPARE(edits.received, 1);
    QCOMPARE(rowNamed(list.rows, u"张"_qs)->at(Email), u"zw@example.com"_qs);
    const PhoneSide::Card photo = phone.cardWith(u"phone-photo-1"_qs);
    // The card comes inside XML, whose line ends are LF alone.
    const QByteArray photoCard = QByteArray(photo.data).replace("\r\n", "\n");
    QVERIFY(photoCard.contains("TEL;TYPE=CELL:13511111111\n"));
    // Radicale writes the card anew (its own folding): compare the photo unfolded.
    CardProperties sent, stored;
    QVERIFY(CardProperties::parse(kPhotoCard, sent));
    QVERIFY(CardProperties::parse(photo.data, stored));
    const CardProperty &sentPhoto = sent.properties()[sent.find(u"PHOTO")];
    QVERIFY(stored.find(u"PHOTO") >= 0);
    const CardProperty &storedPhoto = stored.properties()[stored.find(u"PHOTO")];
    QCOMPARE(storedPhoto.value, sentPhoto.value);
    QCOMPARE(storedPhoto.params.toUpper(), sentPhoto.params.toUpper());
    QVERIFY(photoCard.contains("TEL;TYPE=CELL:13600000000\n"));
    QVERIFY(photoCard.contains("IMPP;X-SERVICE-TYPE=WeChat:x-wechat:sunli\n"));
    QVERIFY(photoCard.contains("X-ANNIVERSARY:2010-05-01\n"));

    // Deletions on each side.
    std::erase_if(list.rows, [](const ContactCells &c) { return c[FamilyName] == u"李"; });
    QVERIFY(phone.remove(phone.cardWith(u"周"_qs)));
    SyncOutcome deletions = list.sync();
    QVERIFY2(deletions.ok, qPrintable(deletions.failure.text));
    QCOMPARE(deletions.sent, 1);
    QCOMPARE(deletions.received, 1);
    QCOMPARE(rowsNamed(list.rows, u"周"_qs), 0);
    QCOMPARE(int(phone.cards().size()), 3);

    // Three more rounds: no duplicates, nothing sent or received.
    for (int round = 0; round < 3; ++round) {
        SyncOutcome again = list.sync();
        QVERIFY2(again.ok, qPrintable(again.failure.text));
        QCOMPARE(again.sent + again.received + again.conflicts, 0);
    }
    QCOMPARE(int(phone.cards().size()), 3);
    QVERIFY(!phone.cardWith(u"group-1"_qs).data.isEmpty());
    QCOMPARE(rowsNamed(list.rows, u"张"_qs) + rowsNamed(list.rows, u"孙"_qs), 2);
}

void tst_SyncEngine::conflicts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("listMobile");   // the row's mobile afterwards
    QTest::addColumn<QStringList>("cardMobiles"); // the server's cards' afterwards
    for (int kind : {int(DavTestServer::Radicale), int(DavTestServer::Xandikos)}) {
        const char *name = kind == DavTestServer::Radicale ? "radicale" : "xandikos";
        QTest::addRow("%s: keep local", name) << kind << int(SyncChoice::KeepLocal) << u"1111"_qs << QStringList{u"1111"_qs};
        QTest::addRow("%s: keep server", name) << kind << int(SyncChoice::KeepServer) << u"2222"_qs << QStringList{u"2222"_qs};
        QTest::addRow("%s: keep both", name) << kind << int(SyncChoice::KeepBoth) << u"1111,2222"_qs
                                             << QStringList{u"1111"_qs, u"2222"_qs};
    }
}

// The same contact edited on both sides is asked about, and the answer holds.
void tst_SyncEngine::conflicts()
{
    QFETCH(int, kind);
    QFETCH(int, choice);
    QFETCH(QString, listMobile);
    QFETCH(QStringList, cardMobiles);
    DavTestServer server{DavTestServer::Kind(kind)};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    ListSide list(server.addressBook(), server.user(), server.password());
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    list.rows = {person(u"吴"_qs, u"敏"_qs, u"0000"_qs)};
    QVERIFY(list.sync().ok);

    list.rows[0][Mobile] = u"1111"_qs;
    PhoneSide::Card card = phone.cardWith(u"吴"_qs);
    CardProperties properties;
    QVERIFY(CardProperties::parse(card.data, properties));
    const ContactCells before = cardCells(properties);
    ContactCells after = before;
    after[Mobile] = u"2222"_qs;
    writeCells(properties, before, after);
    QVERIFY(phone.put(card.href, properties.toBytes(), card.etag));

    list.questions.choice = SyncChoice(choice);
    const SyncOutcome outcome = list.sync();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
    QCOMPARE(list.questions.asked.size(), size_t(1));
    QCOMPARE(list.questions.asked[0].kind, SyncConflict::BothChanged);
    QCOMPARE(list.questions.asked[0].local[Mobile], u"1111"_qs);
    QCOMPARE(list.questions.asked[0].server[Mobile], u"2222"_qs);

    QStringList rowMobiles;
    for (const ContactCells &c : list.rows)
        rowMobiles.append(c[Mobile]);
    rowMobiles.sort();
    QCOMPARE(rowMobiles.join(u','), listMobile);
    QStringList serverMobiles;
    for (const PhoneSide::Card &c : phone.cards()) {
        CardProperties p;
        QVERIFY(CardProperties::parse(c.data, p));
        serverMobiles.append(cardCells(p)[Mobile]);
    }
    serverMobiles.sort();
    QCOMPARE(serverMobiles, cardMobiles);

    // Settled: the next sync has nothing to ask or move.
    list.questions.asked.clear();
    const SyncOutcome next = list.sync();
    QVERIFY(next.ok);
    QCOMPARE(next.sent + next.received + next.conflicts, 0);
}

// Deleting more than a few contacts asks first; "no" leaves both sides as
// they were.
void tst_SyncEngine::manyDeletionsAsk()
{
    DavTestServer server{DavTestServer::Xandikos};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    ListSide list(server.addressBook(), server.user(), server.password());
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    for (int i = 0; i < 8; ++i)
        list.rows.push_back(person(u"郑"_qs, QString::number(i), QString::number(1000 + i)));
    QVERIFY(list.sync().ok);
    const std::vector<ContactCells> full = list.rows;

    list.rows.resize(1);
    list.questions.allowRemovals = false;
    const SyncOutcome refused = list.sync();
    QVERIFY(!refused.ok);
    QVERIFY(refused.cancelled);
    QCOMPARE(list.questions.removalQuestions, 1);
    QCOMPARE(int(phone.cards().size()), 8);

    list.questions.allowRemovals = true;
    const SyncOutcome allowed = list.sync();
    QVERIFY2(allowed.ok, qPrintable(allowed.failure.text));
    QCOMPARE(allowed.sent, 7);
    QCOMPARE(int(phone.cards().size()), 1);
}

QTEST_GUILESS_MAIN(tst_SyncEngine)
#include "tst_syncengine.moc"
