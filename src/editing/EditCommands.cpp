// The Edit menu: undo and redo, the clipboard, clearing cells; and the
// history steps of edits and imports.
#include "app/frmMain.h"

#include "editing/ListCommands.h"
#include "editing/model/ClipboardText.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace {

// The selected block of contact cells; the current cell when nothing more is
// selected. Empty (bottom < top) when the list has no contact.
struct Block
{
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;

    int rows() const { return bottom - top + 1; }
    int cols() const { return right - left + 1; }
    bool isEmpty() const { return bottom < top || right < left; }
};

Block selectedBlock(const FlexGrid &grid)
{
    Block b;
    b.top = std::max(std::min(grid.Row(), grid.RowSel()), grid.FixedRows());
    b.bottom = std::max(grid.Row(), grid.RowSel());
    b.left = std::max(std::min(grid.Col(), grid.ColSel()), grid.FixedCols());
    b.right = std::max(grid.Col(), grid.ColSel());
    return b;
}

bool editorHasFocus(const frmMain &form)
{
    return form.Text1->Visible() && form.Text1->hasFocus();
}

// `body` with the cells of columns left.. replaced by `fields` (as many as
// fit before `lastCol`), every other cell as it was.
PackedRow withFields(const PackedRow &body, int left, int lastCol, const std::vector<QStringView> &fields,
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

// Empties the selected cells as one step named `text`; rows stay.
void clearSelectedCells(frmMain &form, const QString &text)
{
    form.SettleBeforeRowsMove();
    FlexGrid *grid = form.MSFlexGrid1;
    const Block b = selectedBlock(*grid);
    if (b.isEmpty())
        return;
    auto change = std::make_unique<RowsChangeCommand>(form, text);
    const std::vector<QStringView> empties(size_t(b.cols()));
    PackedRowBuilder builder;
    for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1)) {
        bool any = false;
        for (int c = b.left; c <= b.right && !any; ++c)
            any = !grid->cellView(r, c).isEmpty();
        if (!any)
            continue;
        change->touch(r);
        grid->setBodyRow(r, withFields(grid->bodyRow(r), b.left, b.right, empties, builder));
    }
    change->finish();
    if (!change->changesNothing())
        form.UndoStack->push(change.release());
}

} // namespace

// ---- history ---------------------------------------------------------------

void frmMain::ResetHistory()
{
    UndoStack->clear();
    MSFlexGrid1->setSortIndicator(-1, false);
}

bool frmMain::ListModified() const
{
    return !UndoStack->isClean();
}

void frmMain::mnUndo_Click()
{
    if (editorHasFocus(*this)) {
        Text1->undo();
        return;
    }
    // A stale editor goes as any key on the grid drops it, and a pending
    // column choice ends, so that the step's cursor moves do not sort.
    Text1->setVisible(false);
    if (SortPending == 1)
        PreSort();
    UndoStack->undo();
}

void frmMain::mnRedo_Click()
{
    if (editorHasFocus(*this)) {
        Text1->redo();
        return;
    }
    Text1->setVisible(false);
    if (SortPending == 1)
        PreSort();
    UndoStack->redo();
}

void frmMain::CommitCellText(int row, int col, const QString &text)
{
    FlexGrid *grid = MSFlexGrid1;
    if (grid->TextMatrix(row, col) == text)
        return; // the same text back changes nothing worth a step
    auto change = std::make_unique<RowsChangeCommand>(*this, QStringLiteral("编辑"));
    change->touch(row);
    grid->setTextMatrix(row, col, text);
    change->finish();
    change->spotBefore = change->spotAfter = GridSpot::cell(row, col);
    UndoStack->push(change.release());
}

void frmMain::appendRowsUndoable(std::vector<PackedRow> rows, const QString &text)
{
    if (rows.empty())
        return;
    SettleBeforeRowsMove();
    FlexGrid *grid = MSFlexGrid1;
    auto change = std::make_unique<RowsChangeCommand>(*this, text);
    const int first = grid->Rows();
    grid->appendPackedRows(std::move(rows), first);
    grid->setRow(first);
    grid->setCol(1);
    grid->scrollCurrentCellIntoView();
    ShowPosition();
    change->finish();
    UndoStack->push(change.release());
}

// ---- clipboard -------------------------------------------------------------

void frmMain::mnCopy_Click()
{
    if (editorHasFocus(*this)) {
        Text1->copy();
        return;
    }
    const FlexGrid *grid = MSFlexGrid1;
    const Block b = selectedBlock(*grid);
    if (b.isEmpty())
        return;
    // A filter's hidden rows are not what the user selected.
    std::vector<int> rows;
    for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1))
        rows.push_back(r);
    QGuiApplication::clipboard()->setText(ClipboardText::encode(
        int(rows.size()), b.cols(), [&](int r, int c) { return grid->cellView(rows[size_t(r)], b.left + c); }));
}

void frmMain::mnCut_Click()
{
    if (editorHasFocus(*this)) {
        Text1->cut();
        return;
    }
    mnCopy_Click();
    clearSelectedCells(*this, QStringLiteral("剪切"));
}

void frmMain::mnClear_Click()
{
    if (editorHasFocus(*this)) {
        Text1->del();
        return;
    }
    clearSelectedCells(*this, QStringLiteral("删除内容"));
}

void frmMain::mnPaste_Click()
{
    if (editorHasFocus(*this)) {
        Text1->paste();
        return;
    }
    SettleBeforeRowsMove();
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    FlexGrid *grid = MSFlexGrid1;
    const int lastCol = grid->Cols() - 1;
    Block b = selectedBlock(*grid);
    auto change = std::make_unique<RowsChangeCommand>(*this, QStringLiteral("粘贴"));
    PackedRowBuilder builder;
    int dropped = 0;

    QString value;
    if (!b.isEmpty() && (b.rows() > 1 || b.cols() > 1) && ClipboardText::isSingleValue(text, &value)) {
        // One value into a block fills the block.
        const std::vector<QStringView> row(size_t(b.cols()), QStringView(value));
        for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1)) {
            change->touch(r);
            grid->setBodyRow(r, withFields(grid->bodyRow(r), b.left, b.right, row, builder));
        }
    } else {
        // Field by field from the current cell on; rows the list lacks are
        // appended, fields past the last column are dropped.
        const int top = b.top;
        const int left = b.left;
        const int existing = grid->Rows();
        std::vector<PackedRow> appended;
        int widest = 0;
        int r = top;
        ClipboardText::forEachRow(text, [&](const std::vector<QStringView> &fields) {
            const int fit = std::min(int(fields.size()), lastCol - left + 1);
            dropped += int(fields.size()) - fit;
            widest = std::max(widest, fit);
            if (r < existing) {
                change->touch(r);
                grid->setBodyRow(r, withFields(grid->bodyRow(r), left, lastCol, fields, builder));
            } else {
                appended.push_back(withFields(PackedRow(), left, lastCol, fields, builder));
            }
            ++r;
            return true;
        });
        if (!appended.empty())
            grid->appendPackedRows(std::move(appended), existing);
        b = {top, left, r - 1, left + std::max(widest, 1) - 1};
    }
    // The pasted block is the selection afterwards.
    grid->setRow(b.top);
    grid->setCol(b.left);
    grid->setRowSel(b.bottom);
    grid->setColSel(b.right);
    grid->scrollCurrentCellIntoView();
    ShowPosition();
    change->finish();
    if (!change->changesNothing())
        UndoStack->push(change.release());
    if (dropped > 0)
        StatusBar->setSimpleText(StatusBar->SimpleText()
                                 + QStringLiteral("  有 %1 个字段超出第 %2 列，未粘贴").arg(dropped).arg(lastCol));
}
