#include "sync/model/RowMatching.h"
#include "sync/model/SyncPlan.h"
#include "sync/model/SyncState.h"
#include "sync/model/UndoneSyncStep.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ContactField;

namespace {

ContactCells contact(const QString &family, const QString &given, const QString &mobile = {}, const QString &email = {})
{
    ContactCells c;
    c[FamilyName] = family;
    c[GivenName] = given;
    c[Mobile] = mobile;
    c[Email] = email;
    return c;
}

const std::vector<ContactCells> kBase = {
    contact(u"张"_qs, u"伟"_qs, u"0138"_qs, u"zw@example.com"_qs),
    contact(u"李"_qs, u"娜"_qs, u"0139"_qs, u"ln@example.com"_qs),
    contact(u"王"_qs, u"芳"_qs, u"0137"_qs, u"wf@example.com"_qs),
    contact(u"张"_qs, u"伟"_qs, u"0138"_qs, u"zw@example.com"_qs), // the same contact twice
};

SyncEntry entryFor(int i, const ContactCells &cells)
{
    SyncEntry e;
    e.href = QStringLiteral("/book/c%1.vcf").arg(i);
    e.etag = QStringLiteral("\"e%1\"").arg(i);
    e.uid = QStringLiteral("c%1").arg(i);
    e.cells = cells;
    e.hash = cellsHash(cells);
    e.card = newCard(e.uid, cells).toBytes();
    return e;
}

std::vector<SyncEntry> entriesFor(const std::vector<ContactCells> &rows)
{
    std::vector<SyncEntry> entries;
    for (int i = 0; i < int(rows.size()); ++i)
        entries.push_back(entryFor(i, rows[i]));
    return entries;
}

// One step applied to the base rows: what the user did to the list.
using Edit = std::function<void(std::vector<ContactCells> &)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class tst_SyncPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesRows_data();
    void matchesRows();
    void plans_data();
    void plans();
    void conflictAnswers_data();
    void conflictAnswers();
    void editOntoCardChangedBeyondColumns();
    void stateRoundTrip();
    void undoneSyncStep_data();
    void undoneSyncStep();
    void undoneStepsMarkInTurn();
};

void tst_SyncPlan::matchesRows_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QList<int>>("entryOfRow");

    QTest::newRow("untouched") << Edit([](auto &) {}) << QList<int>{0, 1, 2, 3};
    QTest::newRow("sorted the other way") << Edit([](auto &r) { std::reverse(r.begin(), r.end()); })
                                          << QList<int>{0, 2, 1, 3};
    QTest::newRow("a phone edited") << Edit([](auto &r) { r[1][Mobile] = u"0100"_qs; }) << QList<int>{0, 1, 2, 3};
    QTest::newRow("a name edited, the rest kept")
        << Edit([](auto &r) { r[2][GivenName] = u"芳芳"_qs; }) << QList<int>{0, 1, 2, 3};
    QTest::newRow("a row deleted") << Edit([](auto &r) { r.erase(r.begin() + 1); }) << QList<int>{0, 2, 3};
    QTest::newRow("edited and moved to the top")
        << Edit([](auto &r) {
               r[2][Mobile] = u"0999"_qs;
               std::rotate(r.begin(), r.begin() + 2, r.begin() + 3);
           })
        << QList<int>{2, 0, 1, 3};
    QTest::newRow("a new row and the blank one")
        << Edit([](auto &r) {
               r.push_back(contact(u"赵"_qs, u"云"_qs, u"0101"_qs));
               r.push_back(ContactCells{});
           })
        << QList<int>{0, 1, 2, 3, -1, -1};
    QTest::newRow("emptied to nothing like it")
        << Edit([](auto &r) { r[1] = contact(u"钱"_qs, u"多"_qs); }) << QList<int>{0, -1, 2, 3};
}

void tst_SyncPlan::matchesRows()
{
    QFETCH(Edit, edit);
    QFETCH(QList<int>, entryOfRow);
    // The duplicates pair in their order: rows 0 and 3 of the base give
    // entries 0 and 3 whichever row comes first, so compare by cells.
    const std::vector<SyncEntry> entries = entriesFor(kBase);
    std::vector<ContactCells> rows = kBase;
    edit(rows);
    const RowMatching m = matchRows(rows, entries);
    QCOMPARE(int(m.entryOfRow.size()), entryOfRow.size());
    for (int r = 0; r < entryOfRow.size(); ++r) {
        const int expected = entryOfRow[r];
        const int got = m.entryOfRow[r];
        if (expected < 0 || got < 0)
            QCOMPARE(got, expected);
        else
            QVERIFY2(entries[got].cells == entries[expected].cells, qPrintable(QStringLiteral("row %1").arg(r)));
        if (got >= 0)
            QCOMPARE(m.rowOfEntry[got], r);
    }
}

void tst_SyncPlan::plans_data()
{
    QTest::addColumn<Edit>("local");
    QTest::addColumn<Edit>("server"); // the server's cards after its own edits (rows of the base, in place)
    QTest::addColumn<QList<int>>("removedOnServer");
    QTest::addColumn<int>("puts");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<int>("setRows");
    QTest::addColumn<int>("addRows");
    QTest::addColumn<int>("removeRows");
    QTest::addColumn<int>("conflicts");

    const Edit none = [](auto &) {};
    QTest::newRow("nothing changed") << none << none << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("edited here") << Edit([](auto &r) { r[1][Mobile] = u"1"_qs; }) << none << QList<int>{} << 1 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("edited there") << none << Edit([](auto &r) { r[1][Mobile] = u"2"_qs; }) << QList<int>{} << 0 << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("sorted here, edited there")
        << Edit([](auto &r) { std::reverse(r.begin(), r.end()); }) << Edit([](auto &r) { r[2][Email] = u"x@y"_qs; })
        << QList<int>{} << 0 << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("both to the same text") << Edit([](auto &r) { r[1][Mobile] = u"3"_qs; })
                                           << Edit([](auto &r) { r[1][Mobile] = u"3"_qs; }) << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("both, differently") << Edit([](auto &r) { r[1][Mobile] = u"4"_qs; })
                                       << Edit([](auto &r) { r[1][Mobile] = u"5"_qs; }) << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("deleted here") << Edit([](auto &r) { r.erase(r.begin() + 2); }) << none << QList<int>{} << 0 << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("deleted there") << none << none << QList<int>{2} << 0 << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("deleted on both sides") << Edit([](auto &r) { r.erase(r.begin() + 2); }) << none << QList<int>{2} << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("deleted here, edited there")
        << Edit([](auto &r) { r.erase(r.begin() + 2); }) << Edit([](auto &r) { r[2][Mobile] = u"6"_qs; }) << QList<int>{}
        << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("edited here, deleted there")
        << Edit([](auto &r) { r[2][Mobile] = u"7"_qs; }) << none << QList<int>{2} << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("a new row") << Edit([](auto &r) { r.push_back(contact(u"周"_qs, u"杰"_qs)); }) << none << QList<int>{}
                               << 1 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("a new card") << none << Edit([](auto &r) { r.push_back(contact(u"吴"_qs, u"敏"_qs)); }) << QList<int>{}
                                << 0 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("the same new contact on both sides")
        << Edit([](auto &r) { r.push_back(contact(u"吴"_qs, u"敏"_qs)); })
        << Edit([](auto &r) { r.push_back(contact(u"吴"_qs, u"敏"_qs)); }) << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 0;
}

namespace {

struct Scenario
{
    std::vector<ContactCells> rows;
    std::vector<SyncEntry> entries;
    ServerChanges server;
    SyncPlanInput input;
    int uids = 0;
};

void build(Scenario &s, const Edit &local, const Edit &serverEdit, const QList<int> &removed)
{
    s.entries = entriesFor(kBase);
    s.rows = kBase;
    local(s.rows);
    std::vector<ContactCells> cards = kBase;
    serverEdit(cards);
    for (int i = 0; i < int(cards.size()); ++i) {
        if (i < int(kBase.size()) && cards[i] == kBase[i])
            continue;
        ServerCard card;
        card.href = i < int(kBase.size()) ? s.entries[i].href : QStringLiteral("/book/s%1.vcf").arg(i);
        card.etag = QStringLiteral("\"s%1\"").arg(i);
        card.data = newCard(QStringLiteral("s%1").arg(i), cards[i]).toBytes();
        card.cells = cards[i];
        s.server.changed.push_back(card);
    }
    for (int i : removed)
        s.server.removed.insert(s.entries[i].href);
    s.input.rows = &s.rows;
    s.input.entries = &s.entries;
    s.input.server = &s.server;
    s.input.newUid = [&s] { return QStringLiteral("new-%1").arg(++s.uids); };
    s.input.newHref = [](const QString &uid) { return QStringLiteral("/book/") + uid + QStringLiteral(".vcf"); };
}

int count(const SyncPlan &plan, PlannedContact::Remote remote)
{
    return int(std::count_if(plan.contacts.begin(), plan.contacts.end(), [&](const PlannedContact &c) { return c.remote == remote; }));
}

int count(const SyncPlan &plan, PlannedContact::Local local)
{
    return int(std::count_if(plan.contacts.begin(), plan.contacts.end(), [&](const PlannedContact &c) { return c.local == local; }));
}

} // namespace

void tst_SyncPlan::plans()
{
    QFETCH(Edit, local);
    QFETCH(Edit, server);
    QFETCH(QList<int>, removedOnServer);
    Scenario s;
    build(s, local, server, removedOnServer);
    const SyncPlan plan = makeSyncPlan(s.input);
    QTEST(count(plan, PlannedContact::Put), "puts");
    QTEST(count(plan, PlannedContact::DeleteCard), "deletes");
    QTEST(count(plan, PlannedContact::SetRow), "setRows");
    QTEST(count(plan, PlannedContact::AddRow), "addRows");
    QTEST(count(plan, PlannedContact::RemoveRow), "removeRows");
    QTEST(int(plan.conflicts.size()), "conflicts");
    // An unanswered conflict touches neither side.
    QCOMPARE(plan.answered(), plan.conflicts.empty());
}

void tst_SyncPlan::conflictAnswers_data()
{
    QTest::addColumn<Edit>("local");
    QTest::addColumn<Edit>("server");
    QTest::addColumn<QList<int>>("removedOnServer");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("puts");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<int>("setRows");
    QTest::addColumn<int>("addRows");
    QTest::addColumn<int>("removeRows");

    const Edit none = [](auto &) {};
    const Edit localMobile = [](auto &r) { r[1][Mobile] = u"4"_qs; };
    const Edit serverMobile = [](auto &r) { r[1][Mobile] = u"5"_qs; };
    QTest::newRow("both changed, keep local") << localMobile << serverMobile << QList<int>{} << int(SyncChoice::KeepLocal) << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("both changed, keep server") << localMobile << serverMobile << QList<int>{} << int(SyncChoice::KeepServer) << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("both changed, keep both") << localMobile << serverMobile << QList<int>{} << int(SyncChoice::KeepBoth) << 1 << 0 << 0 << 1 << 0;
    const Edit deleteHere = [](auto &r) { r.erase(r.begin() + 1); };
    QTest::newRow("deleted here, keep server's") << deleteHere << serverMobile << QList<int>{} << int(SyncChoice::KeepServer) << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("deleted here, delete there too") << deleteHere << serverMobile << QList<int>{} << int(SyncChoice::Delete) << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("deleted there, keep local") << localMobile << none << QList<int>{1} << int(SyncChoice::KeepLocal) << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("deleted there, delete here too") << localMobile << none << QList<int>{1} << int(SyncChoice::Delete) << 0 << 0 << 0 << 0 << 1;
}

void tst_SyncPlan::conflictAnswers()
{
    QFETCH(Edit, local);
    QFETCH(Edit, server);
    QFETCH(QList<int>, removedOnServer);
    QFETCH(int, choice);
    Scenario s;
    build(s, local, server, removedOnServer);
    std::vector<SyncConflict> answers = makeSyncPlan(s.input).conflicts;
    QCOMPARE(answers.size(), size_t(1));
    answers[0].choice = SyncChoice(choice);
    const SyncPlan plan = makeSyncPlan(s.input, &answers);
    QVERIFY(plan.answered());
    QTEST(count(plan, PlannedContact::Put), "puts");
    QTEST(count(plan, PlannedContact::DeleteCard), "deletes");
    QTEST(count(plan, PlannedContact::SetRow), "setRows");
    QTEST(count(plan, PlannedContact::AddRow), "addRows");
    QTEST(count(plan, PlannedContact::RemoveRow), "removeRows");
    // Keeping the local row on a card the server changed uploads onto the
    // server's card with its new ETag: its other edits stay.
    for (const PlannedContact &c : plan.contacts)
        if (c.remote == PlannedContact::Put && c.entry >= 0 && !removedOnServer.contains(c.entry))
            QCOMPARE(c.etag, u"\"s1\""_qs);
}

// The server's card changed only in what has no column (a new photo): the
// row's edit is no conflict, and it goes onto the new card with its ETag.
void tst_SyncPlan::editOntoCardChangedBeyondColumns()
{
    Scenario s;
    build(s, [](auto &r) { r[1][Mobile] = u"8"_qs; }, [](auto &) {}, {});
    CardProperties card;
    QVERIFY(CardProperties::parse(s.entries[1].card, card));
    card.append(u"PHOTO"_qs, u"ENCODING=b;TYPE=JPEG"_qs, u"AAAA"_qs);
    s.server.changed.push_back({s.entries[1].href, u"\"p1\""_qs, card.toBytes(), s.entries[1].cells});
    const SyncPlan plan = makeSyncPlan(s.input);
    QVERIFY(plan.conflicts.empty());
    QCOMPARE(count(plan, PlannedContact::Put), 1);
    for (const PlannedContact &c : plan.contacts)
        if (c.remote == PlannedContact::Put) {
            QCOMPARE(c.etag, u"\"p1\""_qs);
            QVERIFY(c.card.contains("PHOTO;ENCODING=b;TYPE=JPEG:AAAA"));
            QVERIFY(c.card.contains("TEL;TYPE=CELL:8"));
        }
}

void tst_SyncPlan::stateRoundTrip()
{
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    SyncState state;
    state.account.server = QUrl(u"https://dav.example.com/"_qs);
    state.account.user = u"anna"_qs;
    state.account.book = QUrl(u"https://dav.example.com/anna/contacts/"_qs);
    state.account.syncCollection = true;
    state.token = u"http://radicale.org/ns/sync/abc"_qs;
    state.lastSync = QDateTime(QDate(2026, 12, 25), QTime(10, 0), Qt::UTC);
    state.entries = entriesFor(kBase);
    state.entries[1].undone = true;
    state.entries[1].cellsBeforeStep = cellsHash(contact(u"李"_qs, u"娜"_qs));
    state.entries[2].undone = true;
    state.entries[3].undone = true;
    state.entries[3].goneFromServer = true;
    const QString list = home.path() + u"/通讯录.csv"_qs;
    QString error;
    QVERIFY2(state.save(list, &error), qPrintable(error));

    const QFileInfo file(SyncState::pathFor(list));
    QVERIFY(file.absoluteFilePath().startsWith(home.path() + u"/fonaro/sync/"_qs));
    QCOMPARE(file.permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(SyncState::folder()).permissions() & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    SyncState back;
    QVERIFY2(back.load(list, &error), qPrintable(error));
    QCOMPARE(back.account.book, state.account.book);
    QCOMPARE(back.account.user, state.account.user);
    QCOMPARE(back.token, state.token);
    QCOMPARE(back.lastSync, state.lastSync);
    QCOMPARE(back.entries.size(), state.entries.size());
    for (size_t i = 0; i < back.entries.size(); ++i) {
        QCOMPARE(back.entries[i].href, state.entries[i].href);
        QCOMPARE(back.entries[i].cells, state.entries[i].cells);
        QCOMPARE(back.entries[i].hash, state.entries[i].hash);
        QCOMPARE(back.entries[i].card, state.entries[i].card);
        QCOMPARE(back.entries[i].undone, state.entries[i].undone);
        QCOMPARE(back.entries[i].cellsBeforeStep, state.entries[i].cellsBeforeStep);
        QCOMPARE(back.entries[i].goneFromServer, state.entries[i].goneFromServer);
    }

    // Another list has no state; a damaged file is reported, not taken as empty.
    SyncState other;
    QVERIFY(other.load(home.path() + u"/other.csv"_qs, &error));
    QVERIFY(other.entries.empty());
    QFile damaged(SyncState::pathFor(list));
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    damaged.resize(damaged.size() / 2);
    damaged.close();
    QVERIFY(!back.load(list, &error));
    QVERIFY(!error.isEmpty());

    QVERIFY(SyncState::acceptFingerprint(u"AB:CD"_qs, &error));
    QVERIFY(SyncState::acceptedFingerprints().contains(u"AB:CD"_qs));
}

namespace {

using Setup = std::function<void(Scenario &)>;

} // namespace

Q_DECLARE_METATYPE(Setup)

// After Undo went back over a sync's step (its entries marked undone), the
// rows it took out or gave their old cells back are not the user's doing:
// the cards come back from the server, and nothing is deleted or sent.
void tst_SyncPlan::undoneSyncStep_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<int>>("removedOnServer");
    QTest::addColumn<int>("puts");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<int>("setRows");
    QTest::addColumn<int>("addRows");
    QTest::addColumn<int>("removeRows");
    QTest::addColumn<int>("conflicts");

    // The undone step had added 王芳 (row 2).
    const Setup added = [](Scenario &s) {
        s.rows.erase(s.rows.begin() + 2);
        s.entries[2].undone = true;
    };
    QTest::newRow("a card the undone step added") << added << QList<int>{} << 0 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("... edited on the server since") << Setup([=](Scenario &s) {
        added(s);
        ServerCard card;
        card.href = s.entries[2].href;
        card.etag = u"\"s2\""_qs;
        card.cells = contact(u"王"_qs, u"芳"_qs, u"0100"_qs);
        card.data = newCard(u"c2"_qs, card.cells).toBytes();
        s.server.changed.push_back(card);
    }) << QList<int>{} << 0 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("... deleted on the server since") << added << QList<int>{2} << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("... and a new row of that name") << Setup([=](Scenario &s) {
        added(s);
        s.rows.push_back(contact(u"王"_qs, u"芳"_qs, u"0199"_qs));
    }) << QList<int>{} << 1 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("... not undone: deleted here") << Setup([](Scenario &s) { s.rows.erase(s.rows.begin() + 2); })
                                                  << QList<int>{} << 0 << 1 << 0 << 0 << 0 << 0;
    // The undone step had given 李娜 the server's new number.
    const Setup set = [](Scenario &s) {
        const ContactCells old = contact(u"李"_qs, u"娜"_qs, u"0100"_qs, u"ln@example.com"_qs);
        s.rows[1] = old;
        s.entries[1].undone = true;
        s.entries[1].cellsBeforeStep = cellsHash(old);
    };
    QTest::newRow("a row the undone step had set") << set << QList<int>{} << 0 << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("... edited here after the undo") << Setup([=](Scenario &s) {
        set(s);
        s.rows[1][Email] = u"new@example.com"_qs;
    }) << QList<int>{} << 1 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("... and others deleted by hand") << Setup([=](Scenario &s) {
        set(s);
        s.rows.erase(s.rows.begin() + 2);
    }) << QList<int>{} << 0 << 1 << 1 << 0 << 0 << 0;
    // The undone step had taken 王芳 out, her card gone from the server;
    // the undo put the row back.
    const Setup gone = [](Scenario &s) {
        SyncEntry &e = s.entries[2];
        e.undone = true;
        e.goneFromServer = true;
        e.etag.clear();
    };
    QTest::newRow("a row the undone step took out") << gone << QList<int>{} << 0 << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("... gone from the full listing too") << gone << QList<int>{2} << 0 << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("... edited after the undo") << Setup([=](Scenario &s) {
        gone(s);
        s.rows[2][Email] = u"new@example.com"_qs;
    }) << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("... deleted again by hand") << Setup([=](Scenario &s) {
        gone(s);
        s.rows.erase(s.rows.begin() + 2);
    }) << QList<int>{} << 0 << 0 << 0 << 0 << 0 << 0;
}

void tst_SyncPlan::undoneSyncStep()
{
    QFETCH(Setup, setup);
    QFETCH(QList<int>, removedOnServer);
    Scenario s;
    build(s, [](auto &) {}, [](auto &) {}, removedOnServer);
    setup(s);
    const SyncPlan plan = makeSyncPlan(s.input);
    QTEST(count(plan, PlannedContact::Put), "puts");
    QTEST(count(plan, PlannedContact::DeleteCard), "deletes");
    QTEST(count(plan, PlannedContact::SetRow), "setRows");
    QTEST(count(plan, PlannedContact::AddRow), "addRows");
    QTEST(count(plan, PlannedContact::RemoveRow), "removeRows");
    QTEST(int(plan.conflicts.size()), "conflicts");
}

// Two sync steps over one card, undone and redone in turn: the state marks
// the card as the step that stands undone last left it.
void tst_SyncPlan::undoneStepsMarkInTurn()
{
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    const QString list = home.path() + u"/list.csv"_qs;
    SyncState state;
    state.entries = entriesFor(kBase);
    state.lastSync = QDateTime::currentDateTimeUtc();
    QString error;
    QVERIFY(state.save(list, &error));
    const QString href = state.entries[1].href;
    const QByteArray beforeSecond = cellsHash(contact(u"李"_qs, u"娜"_qs, u"1"_qs));
    UndoneSyncStep first(list, {{href, {}}});            // it added the card
    UndoneSyncStep second(list, {{href, beforeSecond}}); // it then changed its row
    auto markOf = [&] {
        SyncState now;
        if (!now.load(list, &error)) // never equal to a mark the steps leave
            return std::make_pair(false, QByteArray("not loaded: ") + error.toUtf8());
        return std::make_pair(now.entries[1].undone, now.entries[1].cellsBeforeStep);
    };
    QVERIFY(second.undo(&error));
    QCOMPARE(markOf(), std::make_pair(true, beforeSecond));
    QVERIFY(first.undo(&error));
    QCOMPARE(markOf(), std::make_pair(true, QByteArray()));
    QVERIFY(first.redo(&error));
    QCOMPARE(markOf(), std::make_pair(true, beforeSecond));
    QVERIFY(second.redo(&error));
    QCOMPARE(markOf(), std::make_pair(false, QByteArray()));

    // A step that took a row out: its undo keeps an entry for the row, its
    // redo drops it again.
    SyncEntry gone = entryFor(9, contact(u"赵"_qs, u"六"_qs));
    UndoneSyncStep removal(list, {}, {gone});
    QVERIFY(removal.undo(&error));
    SyncState now;
    QVERIFY(now.load(list, &error));
    QCOMPARE(now.entries.size(), kBase.size() + 1);
    QCOMPARE(now.entries.back().href, gone.href);
    QVERIFY(now.entries.back().undone && now.entries.back().goneFromServer);
    QVERIFY(removal.redo(&error));
    QVERIFY(now.load(list, &error));
    QCOMPARE(now.entries.size(), kBase.size());
}

QTEST_APPLESS_MAIN(tst_SyncPlan)
#include "tst_syncplan.moc"
