#include "SyncRig.h"

#include "DavWait.h"

#include "sync/model/DavXml.h"

ContactCells person(const QString &family, const QString &given, const QString &mobile)
{
    ContactCells c;
    c[ContactField::FamilyName] = family;
    c[ContactField::GivenName] = given;
    c[ContactField::Mobile] = mobile;
    return c;
}

ListSide::ListSide(const QUrl &book, const QString &user, const QString &password)
{
    state.account.book = book;
    state.account.user = user;
    state.account.syncCollection = true;
    client.transport().setCredentials(user, password);
    client.transport().setRetry(2, 20);
}

SyncOutcome ListSide::sync()
{
    SyncEngine engine(client);
    SyncOutcome outcome = waitFor<SyncOutcome>([&](auto done) { engine.start(rows, state, questions, done); });
    if (outcome.ok) {
        rows = rowsAfter(rows, outcome);
        state = outcome.state;
    }
    return outcome;
}

PhoneSide::PhoneSide(const QUrl &bookUrl, const QString &user, const QString &password) : book(bookUrl)
{
    client.transport().setCredentials(user, password);
}

std::vector<PhoneSide::Card> PhoneSide::cards()
{
    const BookChanges listed = waitFor<BookChanges>([&](auto done) { client.changes(book, {}, false, done); });
    QStringList hrefs;
    for (const CardETag &c : listed.changed)
        hrefs.append(c.href);
    const FetchedCards fetched = waitFor<FetchedCards>([&](auto done) { client.fetch(book, hrefs, done); });
    std::vector<Card> result;
    for (const FetchedCard &c : fetched.cards)
        result.push_back({c.href, c.etag, c.data});
    return result;
}

PhoneSide::Card PhoneSide::cardWith(const QString &text)
{
    Card found;
    int count = 0;
    for (const Card &c : cards())
        if (QString::fromUtf8(c.data).contains(text)) {
            found = c;
            ++count;
        }
    return count == 1 ? found : Card();
}

bool PhoneSide::put(const QString &name, const QByteArray &vcard, const QString &etag)
{
    const WriteResult r = waitFor<WriteResult>([&](auto done) { client.put(book.resolved(QUrl(name)), vcard, etag, done); });
    return !r.failure.failed() && !r.conflict;
}

bool PhoneSide::remove(const Card &card)
{
    const WriteResult r = waitFor<WriteResult>([&](auto done) { client.remove(book.resolved(QUrl(card.href)), card.etag, done); });
    return !r.failure.failed() && !r.conflict;
}
