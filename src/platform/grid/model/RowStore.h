#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <span>
#include <vector>

class RowStore;

// Told of every change of a store's texts, right after it was made, with
// what it needs to make the same change on a copy of the store (it reads the
// new texts from `store`). Nothing changes a store's texts any other way, so
// a journal of these calls replayed over an earlier copy gives the texts
// exactly.
class RowStoreObserver
{
public:
    virtual ~RowStoreObserver() = default;
    virtual void rowsResized(const RowStore &store, int rows) = 0;
    // The head or the body of `row` (or both) holds new texts.
    virtual void rowWritten(const RowStore &store, int row) = 0;
    virtual void rowsAppended(const RowStore &store, int first, int count) = 0;
    virtual void bodyRemovedKeepingHeads(const RowStore &store, int row, int keptBodyCells) = 0;
    virtual void bodyInsertedKeepingHeads(const RowStore &store, int row) = 0;
    virtual void rowRemoved(const RowStore &store, int row) = 0;
    virtual void bodiesTruncated(const RowStore &store, int bodyCells) = 0;
    virtual void rowsPermuted(const RowStore &store, int first, const std::vector<int> &order) = 0;
};

// The grid's cell texts, row by row. Column 0 (the row numbers) lives apart
// from the other columns: each row is a head and a body PackedRow whose cell i
// is grid column i + 1. Row operations move these two handles, never cell
// texts, and the heads can stay at their positions while the bodies move
// (deleting a contact keeps the numbering).
//
// The heads' texts lie back to back in one buffer, each head a reference of
// eight bytes into it: a million row numbers take a few megabytes and no
// allocation of their own. A view of a head is good until the next change of
// the store.
//
// A row that was never written holds a null head and a null body: growing the
// store by a million rows allocates nothing per row but the two handles.
class RowStore
{
public:
    int rowCount() const { return int(m_heads.size()); }
    // Appends null rows or drops rows at the bottom.
    void resize(int rows);

    QStringView cell(int row, int col) const;
    void setCell(int row, int col, QStringView text);
    QStringView head(int row) const;
    const PackedRow &body(int row) const { return m_bodies[size_t(row)]; }
    // The bodies of every row, in order; good until the next change of the store.
    std::span<const PackedRow> bodies() const { return m_bodies; }
    void setHead(int row, QStringView text);
    void setBody(int row, PackedRow body)
    {
        m_bodies[size_t(row)] = std::move(body);
        if (m_observer)
            m_observer->rowWritten(*this, row);
    }

    // Exchanges the body of each of `rows` with the handle at the same index
    // of `bodies`: the store takes the new bodies, `bodies` holds the old
    // ones. Nothing is allocated; the rows must exist.
    void swapBodies(std::span<const int> rows, std::span<PackedRow> bodies)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            std::swap(m_bodies[size_t(rows[i])], bodies[i]);
            if (m_observer)
                m_observer->rowWritten(*this, rows[i]);
        }
    }

    void appendRow(QStringView head, PackedRow body);
    // Appends rows whose heads are `firstNumber`, `firstNumber` + 1, ... in
    // decimal.
    void appendNumberedRows(std::vector<PackedRow> &&bodies, int firstNumber);

    // Writes the Tab-separated pieces of `line` into columns firstCol,
    // firstCol + 1, ... of `row`, stopping after lastCol or when the pieces
    // run out; the row's other cells keep their texts. One new body per call.
    void spreadTabbed(int row, int firstCol, int lastCol, QStringView line);

    // Removes the body of `row` and moves the bodies of the later rows up by
    // one; the heads stay and the last head goes. The first `keptBodyCells`
    // body cells also stay at their positions (more fixed columns than one).
    void removeBodyKeepingHeads(int row, int keptBodyCells = 0);
    // The inverse of removeBodyKeepingHeads(row): `body` goes in at `row`, the
    // later bodies move down and `lastHead` becomes the new last head.
    void insertBodyKeepingHeads(int row, PackedRow body, QString lastHead);
    // Removes head and body of `row`, moving both of every later row up.
    void removeRow(int row);

    // Several rows at once, in one pass over the later handles. The bodies of
    // `rows` (ascending, no repeats) go, the others close up; the heads stay
    // at their positions and the last ones go.
    void removeBodiesKeepingHeads(const std::vector<int> &rows);
    // The inverse: each body goes in at its row (ascending final positions),
    // the others move down; the new last heads are null.
    void insertBodiesKeepingHeads(std::vector<std::pair<int, PackedRow>> &&rows);
    // Heads of rows `firstRow`.. read `firstNumber`, `firstNumber` + 1, ... in
    // decimal; only those that read otherwise are written.
    void numberHeads(int firstRow, int firstNumber);

    // Whether the heads count the rows: the head of row `countStart` + i
    // reads i + 1 for every row from `countStart` on (the rows before it are
    // not asked about). The store keeps this as it changes, at the cost of a
    // comparison per head written and a look at the heads a permutation
    // moved, so that asking costs nothing and a delete or an insert in a list
    // whose numbers are in order need not read a million heads to know it.
    // It may answer false for heads that happen to count (written one by one
    // out of order); it never answers true for heads that do not.
    void setCountStart(int firstRow);
    bool headsCountRows() const { return m_counted >= std::max(0, rowCount() - m_countStart); }

    // Drops cells past `bodyCells` in every body (after Cols shrinks).
    void truncateBodies(int bodyCells);

    // Reorders rows first..first + order.size() - 1 so that row first + i
    // takes the old row first + order[i]; heads move with their bodies.
    void permute(int first, const std::vector<int> &order);
    // Reverses the order of rows first..last in place: the rows need no
    // memory for it (an observer is told of it as a permutation).
    void reverse(int first, int last);

    // Heap and handle bytes held, as the allocator sees them (block headers
    // and rounding included), for the memory budget. Each block of rows
    // counts once, whole, however few of its rows are still in the store.
    qsizetype memoryUse() const;

    // The one observer told of every change of the texts (nullptr: none).
    // A copy of the store has none.
    void setObserver(RowStoreObserver *observer) { m_observer = observer; }

    RowStore() = default;
    RowStore(const RowStore &other);
    RowStore &operator=(const RowStore &other);
    RowStore(RowStore &&) noexcept = default;
    RowStore &operator=(RowStore &&) noexcept = default;

private:
    // Where a head's text lies in m_headText; a null head has kNullHead.
    struct HeadRef
    {
        quint32 at = 0;
        quint32 size = kNullHead;
    };
    static constexpr quint32 kNullHead = 0xFFFFFFFF;

    // Appends `text` to the buffer and returns its reference.
    HeadRef storeHead(QStringView text);
    void dropHead(const HeadRef &ref);
    // Rebuilds the buffer from the heads still referred to, once most of it
    // is texts no head refers to any more.
    void compactHeadsIfWasteful();

    // Keeping headsCountRows(): `text` was just written as the head of `row`.
    void noteHead(int row, QStringView text);
    // The heads from `row` on may no longer count.
    void countBrokenFrom(int row);
    // The heads of rows first..last were moved among themselves.
    void recount(int first, int last);

    PackedRowBuilder m_builder; // reused, so its buffers are allocated once
    std::vector<HeadRef> m_heads;
    std::vector<char16_t> m_headText;
    qsizetype m_deadHeadUnits = 0;
    std::vector<PackedRow> m_bodies;
    RowStoreObserver *m_observer = nullptr;
    // The heads of rows m_countStart .. m_countStart + m_counted - 1 are
    // known to read 1 .. m_counted.
    int m_countStart = 1;
    int m_counted = 0;
};
