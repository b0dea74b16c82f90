#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringView>

#include <vector>

// The grid's cell texts, row by row. Column 0 (the row numbers) lives apart
// from the other columns: each row is a head string and a body PackedRow whose
// cell i is grid column i + 1. Row operations move these two handles, never
// cell texts, and the heads can stay at their positions while the bodies move
// (deleting a contact keeps the numbering).
//
// A row that was never written holds two null handles: growing the store by a
// million rows allocates nothing per row.
class RowStore
{
public:
    int rowCount() const { return int(m_heads.size()); }
    // Appends null rows or drops rows at the bottom.
    void resize(int rows);

    QStringView cell(int row, int col) const;
    void setCell(int row, int col, QStringView text);
    const QString &head(int row) const { return m_heads[size_t(row)]; }
    const PackedRow &body(int row) const { return m_bodies[size_t(row)]; }
    void setHead(int row, QString text) { m_heads[size_t(row)] = std::move(text); }
    void setBody(int row, PackedRow body) { m_bodies[size_t(row)] = std::move(body); }

    void appendRow(QString head, PackedRow body);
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

    // Drops cells past `bodyCells` in every body (after Cols shrinks).
    void truncateBodies(int bodyCells);

    // Reorders rows first..first + order.size() - 1 so that row first + i
    // takes the old row first + order[i]; heads move with their bodies.
    void permute(int first, const std::vector<int> &order);

    // Heap and handle bytes held, as the allocator sees them (block headers
    // and rounding included), for the memory budget. A body shared by copied
    // rows counts once per row, so this is an upper bound.
    qsizetype memoryUse() const;

private:
    PackedRowBuilder m_builder; // reused, so its buffers are allocated once
    std::vector<QString> m_heads;
    std::vector<PackedRow> m_bodies;
};
