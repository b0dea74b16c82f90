#pragma once

#include "DavTestServer.h"

#include "sync/model/CardDavClient.h"
#include "sync/model/SyncEngine.h"

#include <QStringList>

#include <vector>

// Answers the sync's questions from a script and records what was asked.
class ScriptedQuestions : public SyncQuestions
{
public:
    SyncChoice choice = SyncChoice::KeepLocal; // for every conflict
    bool cancelConflicts = false;
    bool allowRemovals = true;
    std::vector<SyncConflict> asked;
    int removalQuestions = 0;

    bool settle(std::vector<SyncConflict> &conflicts) override
    {
        asked.insert(asked.end(), conflicts.begin(), conflicts.end());
        for (SyncConflict &c : conflicts)
            c.choice = choice;
        return !cancelConflicts;
    }
    bool confirmRemovals(int, int) override
    {
        ++removalQuestions;
        return allowRemovals;
    }
};

// This program's side of a sync: the list's rows and its sync state, kept
// in memory, synced through the engine against one book.
class ListSide
{
public:
    ListSide(const QUrl &book, const QString &user, const QString &password);

    std::vector<ContactCells> rows;
    SyncState state;
    ScriptedQuestions questions;
    CardDavClient client;

    // One sync; on success the rows and the state take its outcome, as the
    // window does.
    SyncOutcome sync();
};

// Another client of the same book (a phone): writes and deletes cards
// directly.
class PhoneSide
{
public:
    PhoneSide(const QUrl &book, const QString &user, const QString &password);

    // Every card of the book: href -> (etag, bytes).
    struct Card
    {
        QString href;
        QString etag;
        QByteArray data;
    };
    std::vector<Card> cards();
    Card cardWith(const QString &text); // the one card whose bytes contain `text`
    bool put(const QString &name, const QByteArray &vcard, const QString &etag = {});
    bool remove(const Card &card);

    CardDavClient client;
    QUrl book;
};

ContactCells person(const QString &family, const QString &given, const QString &mobile = {});
