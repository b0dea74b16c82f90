#pragma once

#include "platform/core/PackedRow.h"
#include "platform/grid/model/RowStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// The unsaved changes of a list, kept on disk so that a crash loses none of
// them: a snapshot of every cell text of the grid at one moment, and a
// journal of the changes made after it. Replaying the journal over the
// snapshot gives the texts exactly as the grid held them.
//
// Both are binary, little-endian UTF-16: a snapshot is "FONAROS1", the row
// count, then per row its head and its body's cells; a journal is "FONAROJ1"
// and records, each its payload's length and CRC-32 before the payload, so
// that a record torn by a crash or a power cut ends the replay instead of
// garbling it.

// One change of a RowStore, with the texts it wrote (row handles, sharing
// the grid's text until written out).
struct JournalOp
{
    enum Kind : quint8 {
        Resize = 1,             // count: the new row count
        WriteRow,               // row, head, body
        AppendRows,             // heads, bodies
        RemoveBodyKeepingHeads, // row, count: the body cells kept
        InsertBodyKeepingHeads, // row, body, head: the new last head
        RemoveRow,              // row
        TruncateBodies,         // count: the body cells kept
        Permute,                // row: the first row, order
    };
    Kind kind = Resize;
    int row = 0;
    int count = 0;
    QString head; // a null text is a head never written
    PackedRow body;
    std::vector<QString> heads;
    std::vector<PackedRow> bodies;
    std::vector<int> order;
};

// Makes the change on `store`. A change that does not fit the store (a
// journal of another list) throws RecoveryDataError.
void applyJournalOp(RowStore &store, const JournalOp &op);

struct RecoveryDataError
{
};

// Records every change of a store as JournalOps, up to a budget of texts:
// past it (a paste of every contact, a sort of a million rows, an Open) the
// records are dropped and overflowed() tells that only a new snapshot can
// describe the store. Costs a few handles per change.
class JournalRecorder : public RowStoreObserver
{
public:
    explicit JournalRecorder(qsizetype budgetUnits = 4 * 1024 * 1024) : m_budget(budgetUnits) {}

    // The changes since the last take(), and whether they overflowed.
    std::vector<JournalOp> take();
    bool overflowed() const { return m_overflowed; }
    bool isEmpty() const { return m_ops.empty() && !m_overflowed; }
    // Changes seen since the last take(), overflowed ones included.
    int changeCount() const { return m_changes; }
    // Called at every change, after it was recorded.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    void rowsResized(const RowStore &store, int rows) override;
    void rowWritten(const RowStore &store, int row) override;
    void rowsAppended(const RowStore &store, int first, int count) override;
    void bodyRemovedKeepingHeads(const RowStore &store, int row, int keptBodyCells) override;
    void bodyInsertedKeepingHeads(const RowStore &store, int row) override;
    void rowRemoved(const RowStore &store, int row) override;
    void bodiesTruncated(const RowStore &store, int bodyCells) override;
    void rowsPermuted(const RowStore &store, int first, const std::vector<int> &order) override;

private:
    void add(JournalOp op, qsizetype units);
    void countChange();
    void overflow();

    std::function<void()> m_onChange;
    std::vector<JournalOp> m_ops;
    qsizetype m_budget;
    qsizetype m_used = 0;
    bool m_overflowed = false;
    int m_changes = 0;
};

// The journal file's first bytes, and records for its end.
QByteArray journalHeader();
QByteArray encodeJournalRecords(const std::vector<JournalOp> &ops);
// The records of a journal file's bytes, up to the first torn or damaged
// one; false when the header is not a journal's.
bool decodeJournal(QByteArrayView bytes, std::vector<JournalOp> &ops);

// Writes every row of `store` to `out` as a snapshot, in pieces; false when
// a write fails.
bool writeSnapshot(QIODevice &out, const RowStore &store);
// The store a snapshot's bytes hold; throws RecoveryDataError when they are
// no complete snapshot.
RowStore readSnapshot(QByteArrayView bytes);
