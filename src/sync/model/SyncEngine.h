#pragma once

#include "sync/model/CardDavClient.h"
#include "sync/model/SyncPlan.h"
#include "sync/model/SyncState.h"

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

// What the sync asks the user, answered synchronously (a dialog in the
// program, a script in tests).
class SyncQuestions
{
public:
    virtual ~SyncQuestions() = default;
    // Sets each conflict's choice; false cancels the sync.
    virtual bool settle(std::vector<SyncConflict> &conflicts) = 0;
    // The sync would delete more than a few contacts: go on?
    virtual bool confirmRemovals(int fromList, int fromServer) = 0;
};

// The end of one sync. Nothing of it is in the list yet: the caller applies
// the row changes (as one step of the list's history) and then saves
// `state`. A sync that failed or was cancelled changes nothing in the list
// and leaves the saved state as it was; whatever it had done on the server
// is recognised by the next sync (an upload by its equal cells, a delete as
// gone on both sides), so it makes neither duplicates nor conflicts.
struct SyncOutcome
{
    bool ok = false;
    bool cancelled = false;
    DavFailure failure;
    std::vector<std::pair<int, ContactCells>> setRows; // row (of the rows given) -> its new cells
    std::vector<int> removeRows;                       // ascending
    std::vector<ContactCells> addRows;                 // appended in this order
    // The card of each of setRows and of addRows, in their order: what an
    // Undo of the step that makes these changes takes back from the list.
    std::vector<QString> setHrefs;
    std::vector<QString> addHrefs;
    std::vector<SyncEntry> removedEntries; // the last sync's entry of each of removeRows
    SyncState state;
    // The state to save instead when the list cannot take the row changes
    // (it changed while the sync ran): what was done on the server is
    // remembered, the list's side stays as the last sync left it, and the
    // token stays too, so the next sync brings the server's changes again.
    SyncState stateWithoutRowChanges;
    int received = 0;  // rows set, added or removed in the list
    int sent = 0;      // cards written or deleted on the server
    int conflicts = 0; // asked, or refused by the server (412) and left for the next sync
};

// A card that stands for a group of contacts (KIND:group, or the
// X-ADDRESSBOOKSERVER-KIND phones write), not for a contact: the list has no
// row for it and the sync leaves it alone.
bool isGroupCard(const CardProperties &card);

// The rows after `outcome`: set, removed, then appended.
std::vector<ContactCells> rowsAfter(std::vector<ContactCells> rows, const SyncOutcome &outcome);

// One two-way sync of a list with the account's address book: the server's
// changes (sync-collection from the last token, else every ETag), the
// changed cards (multiget), the plan, the questions, then the uploads and
// deletes in parallel. A card uploaded without an ETag in the answer is
// fetched again, so the next sync does not take our own upload for a change.
class SyncEngine : public QObject
{
    Q_OBJECT

public:
    SyncEngine(CardDavClient &client, QObject *parent = nullptr);

    // Above this many deletions on either side the sync asks first.
    static constexpr int kRemovalsWithoutQuestion = 5;

    void start(std::vector<ContactCells> rows, SyncState state, SyncQuestions &questions,
               std::function<void(SyncOutcome)> done);
    void cancel();

    // Work done and to do (cards fetched, written, deleted), for a progress bar.
    std::function<void(int done, int total)> progress;

private:
    void listed(BookChanges changes);
    void fetched(FetchedCards cards, const ServerChanges &base);
    void planAndWrite(const ServerChanges &server);
    void wroteOne(size_t index, WriteResult result);
    void written();
    // Runs one step of the sync as it is called back, turning running out
    // of memory into the sync's failure.
    void guarded(const std::function<void()> &step);
    void refetched(FetchedCards cards);
    void finish();
    void fail(const DavFailure &failure);
    QString newHref(const QString &uid) const;
    void report();

    CardDavClient &m_client;
    SyncQuestions *m_questions = nullptr;
    std::function<void(SyncOutcome)> m_done;
    std::vector<ContactCells> m_rows;
    SyncState m_state;
    QString m_token;
    SyncPlan m_plan;
    std::vector<bool> m_refused; // per planned contact: 412
    int m_pending = 0;
    int m_workDone = 0;
    int m_workTotal = 0;
    DavFailure m_failure;
    bool m_running = false;
};
