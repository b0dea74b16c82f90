#pragma once

#include "sync/model/SyncState.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A card the server holds that is new or changed since the last sync.
struct ServerCard
{
    QString href;
    QString etag;
    QByteArray data;
    ContactCells cells;
};

// What changed on the server since the last sync, relative to the state.
struct ServerChanges
{
    std::vector<ServerCard> changed; // new cards and cards whose ETag moved
    QSet<QString> removed;           // hrefKey()s of cards gone from the book
};

// How the user settles a contact the two sides disagree on.
enum class SyncChoice {
    Ask,        // not answered yet
    KeepLocal,  // the list's row goes to the server
    KeepServer, // the server's card comes into the list
    KeepBoth,   // both stay, as two contacts
    Delete,     // a contact deleted on one side goes on the other too
};

struct SyncConflict
{
    enum Kind {
        BothChanged,     // edited here and on the server: 保留本地 / 保留服务器 / 两者都保留
        DeletedHere,     // deleted here, edited on the server: 保留服务器 / Delete
        DeletedOnServer, // deleted on the server, edited here: 保留本地 / Delete
    };
    Kind kind = BothChanged;
    ContactCells local;  // the row (empty when deleted here)
    ContactCells server; // the card's cells (empty when deleted there)
    SyncChoice choice = SyncChoice::Ask;
};

// One contact after the sync: what goes to the server, what changes in the
// list, and what the state remembers.
struct PlannedContact
{
    enum Remote { NoUpload, Put, DeleteCard };
    enum Local { NoChange, SetRow, AddRow, RemoveRow };
    Remote remote = NoUpload;
    Local local = NoChange;
    int row = -1;     // the row in the list (SetRow, RemoveRow, and the row a Put comes from)
    ContactCells cells; // the contact's cells after the sync
    QString href;     // the card's path (a new one for a new card)
    QString etag;     // Put/DeleteCard: the ETag the card must have (empty: a new card); else the card's ETag
    QString uid;
    QByteArray card;  // the card as it is on the server after the sync (for Put: what is sent)
    bool forget = false; // gone on both sides: no state any more
    int entry = -1;      // the state entry it comes from, or -1
};

struct SyncPlan
{
    std::vector<SyncConflict> conflicts; // in a fixed order: answers go back in the same order
    std::vector<PlannedContact> contacts;
    int localRemovals = 0;  // rows the sync deletes from the list
    int remoteRemovals = 0; // cards it deletes on the server
    bool answered() const;
};

// The two-way plan: each contact of the last sync, each new row and each new
// card, classified by what changed on which side. A contact changed on one
// side follows that side; a contact changed on both sides to the same cells
// is simply agreed; changed on both differently, or deleted on one side and
// changed on the other, is a conflict settled by `conflicts[i].choice` (the
// plan built with no answers leaves them Ask, and leaves those contacts
// untouched on both sides). A new row whose cells equal a new card's is that
// card (a first sync of a list and a book that were filled from the same
// contacts makes no duplicates). A contact whose sync step the list's Undo
// took back (SyncEntry::undone) and that is missing, or reads as before that
// step, comes back from the server: neither is a change made here; a row
// that undo put back after its card was gone from the server goes again.
// `newHref` names a new card's path from its UID.
struct SyncPlanInput
{
    const std::vector<ContactCells> *rows = nullptr;
    const std::vector<SyncEntry> *entries = nullptr;
    const ServerChanges *server = nullptr;
    std::function<QString(const QString &uid)> newHref;
    std::function<QString()> newUid;
};
SyncPlan makeSyncPlan(const SyncPlanInput &input, const std::vector<SyncConflict> *answers = nullptr);
