#pragma once

#include "sync/model/CardColumns.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>

#include <vector>

// One contact as it stood when the list and the address book last agreed.
struct SyncEntry
{
    QString href;       // the card's path as the server wrote it
    QString etag;       // empty: not known (the server sent none), fetch before trusting
    QString uid;
    ContactCells cells; // the row's 21 cells at the last sync
    QByteArray hash;    // cellsHash(cells)
    QByteArray card;    // the card as the server had it, so an upload keeps what has no column
    // Undo went back over the sync step that put this card into the list or
    // gave its row the card's cells: the row is gone again, or reads as it
    // did before the step (`cellsBeforeStep`, the hash of those cells; empty
    // when the step added the row). Neither is a change made here: the next
    // sync brings the card back from the server instead of deleting it there
    // or sending the old cells.
    bool undone = false;
    QByteArray cellsBeforeStep;
    // With `undone`: the step had taken the row out because the card was gone
    // from the server, and the undo put it back. The entry stands for a card
    // no more; the row is still that contact, and the next sync takes it out
    // again instead of sending it as a new card.
    bool goneFromServer = false;
};

// Where a list syncs to. The password is not here: it lives in the desktop's
// keyring.
struct SyncAccount
{
    QUrl server;  // what the user typed
    QString user;
    QUrl book;    // the address book chosen from the server's list
    bool syncCollection = false;
    bool isSet() const { return book.isValid() && !book.isEmpty(); }
};

// What a list file and its address book agreed on at the last sync: each
// contact's card URL, ETag, UID and cells, and the book's sync token. Kept in
// $XDG_STATE_HOME/fonaro/sync/ (~/.local/state without it; a folder only the
// user may enter, files only the user may read), one file per list named by
// a hash of the list's full path, so the list's own file format stays as it
// is. The list has no column for a card's identity: a row is found again by
// its cells (RowMatching.h says how).
class SyncState
{
public:
    SyncAccount account;
    QString token;
    QDateTime lastSync; // UTC; invalid before the first sync
    // What the last sync did: contacts changed in the list, cards written or
    // deleted on the server, conflicts.
    struct Counts
    {
        int received = 0;
        int sent = 0;
        int conflicts = 0;
    } lastCounts;
    std::vector<SyncEntry> entries;

    // Loads the state of `listFile`; a list never synced gives an empty state
    // and true. False with `error` when the file is there but unreadable.
    bool load(const QString &listFile, QString *error);
    // The same without the entries: the account, the token and the last
    // sync's time and counts, for the status bar.
    bool loadSummary(const QString &listFile, QString *error);
    bool save(const QString &listFile, QString *error) const;

    static QString folder();
    static QString pathFor(const QString &listFile);

    // SHA-256 fingerprints of certificates the user accepted although they
    // do not verify.
    static QSet<QString> acceptedFingerprints();
    static bool acceptFingerprint(const QString &fingerprint, QString *error);

private:
    bool read(const QString &listFile, bool withEntries, QString *error);
};

// A hash of the 21 cells that tells one contact's texts from another's.
QByteArray cellsHash(const ContactCells &cells);
