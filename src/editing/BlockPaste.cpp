#include "editing/BlockPaste.h"

#include "editing/BulkRowsChange.h"
#include "editing/ListHistory.h"
#include "editing/model/ClipboardPieces.h"
#include "editing/model/ClipboardText.h"
#include "platform/core/ParallelWork.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactList.h"

#include <algorithm>
#include <new>

namespace {

// Texts from this many units on are pasted whole: below it the rows are few
// and the row-by-row way costs nothing worth a thread.
constexpr qsizetype kWholeUnits = qsizetype(1) << 14;

// The cells of rows compared at once.
constexpr int kCellsAtOnce = 64;

bool sameCells(const PackedRow &a, const PackedRow &b)
{
    const int n = std::max(a.cellCount(), b.cellCount());
    if (n > kCellsAtOnce)
        return a == b;
    QStringView left[kCellsAtOnce];
    QStringView right[kCellsAtOnce];
    a.cells(left, n);
    b.cells(right, n);
    for (int i = 0; i < n; ++i) {
        if (left[i] != right[i])
            return false;
    }
    return true;
}

// Whether `pasted` (`leading` empty cells, then the fields) is already what
// the fields make of `body`: the body has no text before the fields and no
// cell past them.
bool replacesWhole(const PackedRow &body, const PackedRow &pasted, int leading)
{
    if (body.cellCount() > pasted.cellCount())
        return false;
    for (int i = 0; i < leading && i < body.cellCount(); ++i) {
        if (!body.cell(i).isEmpty())
            return false;
    }
    return true;
}

// `body` with cells leading.. of `pasted` over its own.
PackedRow merged(const PackedRow &body, const PackedRow &pasted, int leading, PackedRowBuilder &builder)
{
    const int cells = std::max(body.cellCount(), pasted.cellCount());
    for (int i = 0; i < cells; ++i)
        builder.append(i >= leading && i < pasted.cellCount() ? pasted.cell(i) : body.cell(i));
    return builder.take();
}

void selectBlock(ContactList &list, int top, int left, int bottom, int right)
{
    FlexGrid &grid = list.grid();
    grid.setRow(top);
    grid.setCol(left);
    grid.setRowSel(bottom);
    grid.setColSel(right);
    grid.scrollCurrentCellIntoView();
    list.showPosition();
}

void restoreCursor(ContactList &list, const GridSpot &before)
{
    FlexGrid &grid = list.grid();
    grid.setRow(before.row);
    grid.setCol(before.col);
    grid.setRowSel(before.rowSel);
    grid.setColSel(before.colSel);
    list.showPosition();
}

// What a kept handle costs, as the history counts it: two bytes a unit.
qsizetype bytesOf(const PackedRow &row)
{
    return 2 * row.storageSize() + qsizetype(sizeof(PackedRow));
}

} // namespace

PackedRow rowWithFields(const PackedRow &body, int left, int lastCol, const std::vector<QStringView> &fields,
                        PackedRowBuilder &builder)
{
    const int firstIndex = left - 1; // body cell i is column i + 1
    const int fieldCount = std::min(int(fields.size()), lastCol - left + 1);
    const int cells = std::max(body.cellCount(), firstIndex + fieldCount);
    for (int i = 0; i < cells; ++i) {
        const int f = i - firstIndex;
        if (f >= 0 && f < fieldCount)
            builder.append(fields[size_t(f)]);
        else
            builder.append(body.cell(i));
    }
    return builder.take();
}

BlockPaste::Result BlockPaste::paste(ContactList &list, ListHistory &history, QStringView text, int top, int left,
                                     Way way, qsizetype pieceUnits)
{
    if (way == Way::ByLength)
        way = text.size() >= kWholeUnits ? Way::Whole : Way::RowByRow;
    return way == Way::Whole ? whole(list, history, text, top, left, pieceUnits)
                             : rowByRow(list, history, text, top, left);
}

BlockPaste::Result BlockPaste::rowByRow(ContactList &list, ListHistory &history, QStringView text, int top,
                                        int left)
{
    FlexGrid *grid = &list.grid();
    const int lastCol = grid->Cols() - 1;
    auto change = history.beginRowsChange(QStringLiteral("粘贴"));
    const GridSpot before = change->spotBefore;
    PackedRowBuilder builder;
    Result result;
    // A paste that runs out of memory changes nothing: the rows it changed so
    // far get their cells back and the cursor its place.
    try {
        const int existing = grid->Rows();
        std::vector<PackedRow> appended;
        int widest = 0;
        int r = grid->nextShownRow(top);
        int last = r;
        ClipboardText::forEachRow(text, [&](const std::vector<QStringView> &fields) {
            const int fit = std::min(int(fields.size()), lastCol - left + 1);
            result.dropped += int(fields.size()) - fit;
            widest = std::max(widest, fit);
            last = r;
            if (r < existing) {
                change->touch(r);
                grid->setBodyRow(r, rowWithFields(grid->bodyRow(r), left, lastCol, fields, builder));
                r = grid->nextShownRow(r + 1);
            } else {
                appended.push_back(rowWithFields(PackedRow(), left, lastCol, fields, builder));
                ++r;
            }
            return true;
        });
        if (!appended.empty())
            grid->appendPackedRows(std::move(appended), existing);
        result.bottom = last;
        result.right = left + std::max(widest, 1) - 1;
        selectBlock(list, top, left, result.bottom, result.right);
        history.finishRowsChange(std::move(change));
    } catch (const std::bad_alloc &) {
        if (change) // else the history has put the rows back
            change->abandon();
        restoreCursor(list, before);
        throw;
    }
    return result;
}

BlockPaste::Result BlockPaste::whole(ContactList &list, ListHistory &history, QStringView text, int top, int left,
                                     qsizetype pieceUnits)
{
    FlexGrid &grid = list.grid();
    const int lastCol = grid.Cols() - 1;
    const int leading = left - 1; // body cell i is column i + 1
    const GridSpot before = list.spot();
    std::unique_ptr<BulkRowsChange> step;
    Result result;
    try {
        step = std::make_unique<BulkRowsChange>(list, QStringLiteral("粘贴"));
        ClipboardPieces::PastedRows pasted = ClipboardPieces::readRows(text, leading, lastCol - left + 1, pieceUnits);
        const size_t n = pasted.rows.size();
        result.dropped = pasted.dropped;
        const int existing = grid.Rows();
        // The shown rows the pasted ones go to, in order; the rest are appended.
        std::vector<int> targets;
        targets.reserve(std::min(n, size_t(std::max(0, existing - top))));
        for (int r = grid.nextShownRow(top); r < existing && targets.size() < n; r = grid.nextShownRow(r + 1))
            targets.push_back(r);

        // Each target's new body, made and compared with the old one on
        // every core; rows that stay as they were are left out of the step.
        const std::span<const PackedRow> bodies = grid.bodyRows(0);
        std::vector<char> changed(targets.size(), 0);
        const int slices = threadsFor(targets.size());
        std::vector<qsizetype> sliceBytes(size_t(slices), 0);
        forEachSlice(targets.size(), slices, [&](int slice, size_t from, size_t to) {
            PackedRowBuilder builder;
            qsizetype bytes = 0;
            for (size_t i = from; i < to; ++i) {
                const PackedRow &old = bodies[size_t(targets[i])];
                PackedRow &row = pasted.rows[i];
                if (!replacesWhole(old, row, leading))
                    row = merged(old, row, leading, builder);
                if (sameCells(old, row)) {
                    row = PackedRow(); // let go here, on this thread
                    continue;
                }
                changed[i] = 1;
                bytes += bytesOf(old) + bytesOf(row);
            }
            sliceBytes[size_t(slice)] = bytes;
        });
        qsizetype held = 0;
        for (qsizetype bytes : sliceBytes)
            held += bytes;
        const size_t changes = size_t(std::count(changed.begin(), changed.end(), char(1)));
        std::vector<int> rows;
        std::vector<PackedRow> newBodies;
        rows.reserve(changes);
        newBodies.reserve(changes);
        for (size_t i = 0; i < targets.size(); ++i) {
            if (changed[i]) {
                rows.push_back(targets[i]);
                newBodies.push_back(std::move(pasted.rows[i]));
            }
        }
        // The rows past the targets are appended as they are: their handles
        // move up over the targets' (moved out above), and what they hold is
        // counted on every core, a row's layout being a cache miss each.
        const size_t appendedCount = n - targets.size();
        const int appendSlices = threadsFor(appendedCount);
        std::vector<qsizetype> appendBytes(size_t(appendSlices), 0);
        forEachSlice(appendedCount, appendSlices, [&](int slice, size_t from, size_t to) {
            qsizetype bytes = 0;
            for (size_t i = from; i < to; ++i)
                bytes += bytesOf(pasted.rows[targets.size() + i]) + 2 * 11; // and its number
            appendBytes[size_t(slice)] = bytes;
        });
        for (qsizetype bytes : appendBytes)
            held += bytes;
        std::vector<PackedRow> appended = std::move(pasted.rows);
        appended.erase(appended.begin(), appended.begin() + qsizetype(targets.size()));
        result.bottom = n <= targets.size() ? targets[n - 1] : existing + int(n - targets.size()) - 1;
        result.right = left + std::max(pasted.widest, 1) - 1;

        step->make(std::move(rows), std::move(newBodies), std::move(appended), held);
        try {
            selectBlock(list, top, left, result.bottom, result.right);
            step->finish();
            if (!step->changesNothing())
                history.push(std::move(step));
        } catch (...) {
            if (step)
                step->abandon();
            throw;
        }
    } catch (const std::bad_alloc &) {
        restoreCursor(list, before);
        throw;
    }
    return result;
}
