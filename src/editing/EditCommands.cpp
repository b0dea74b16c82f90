#include "editing/EditCommands.h"

#include "editing/BlockPaste.h"
#include "editing/ClipboardCells.h"
#include "editing/ListHistory.h"
#include "editing/model/ClipboardText.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactList.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <new>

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

} // namespace

EditCommands::EditCommands(ContactList &list, TextBox &editor, ListHistory &history, StatusBarControl &statusBar,
                           Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_editor(editor)
    , m_history(history)
    , m_statusBar(statusBar)
    , m_hooks(std::move(hooks))
{
}

bool EditCommands::editorHasFocus() const
{
    return m_editor.Visible() && m_editor.hasFocus();
}

// Empties the selected cells as one step named `text`; rows stay.
void EditCommands::clearSelectedCells(const QString &text)
{
    m_hooks.settle();
    FlexGrid *grid = &m_list.grid();
    const Block b = selectedBlock(*grid);
    if (b.isEmpty())
        return;
    auto change = m_history.beginRowsChange(text);
    const std::vector<QStringView> empties(size_t(b.cols()));
    PackedRowBuilder builder;
    for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1)) {
        bool any = false;
        for (int c = b.left; c <= b.right && !any; ++c)
            any = !grid->cellView(r, c).isEmpty();
        if (!any)
            continue;
        change->touch(r);
        grid->setBodyRow(r, rowWithFields(grid->bodyRow(r), b.left, b.right, empties, builder));
    }
    m_history.finishRowsChange(std::move(change));
}

// ---- history ---------------------------------------------------------------

void EditCommands::undo()
{
    if (editorHasFocus()) {
        m_editor.undo();
        return;
    }
    // A stale editor goes as any key on the grid drops it, and a pending
    // column choice ends, so that the step's cursor moves do not sort.
    m_editor.setVisible(false);
    m_hooks.endColumnChoice();
    m_history.undo();
}

void EditCommands::redo()
{
    if (editorHasFocus()) {
        m_editor.redo();
        return;
    }
    m_editor.setVisible(false);
    m_hooks.endColumnChoice();
    m_history.redo();
}

// ---- clipboard -------------------------------------------------------------

void EditCommands::copy()
{
    if (editorHasFocus()) {
        m_editor.copy();
        return;
    }
    const FlexGrid *grid = &m_list.grid();
    const Block b = selectedBlock(*grid);
    if (b.isEmpty())
        return;
    // A filter's hidden rows are not what the user selected.
    std::vector<int> rows;
    for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1))
        rows.push_back(r);
    const auto cell = [&](int r, int c) { return grid->cellView(rows[size_t(r)], b.left + c); };
    // Body cell i is column i + 1: the text of a block right of the row
    // numbers with every row shown is made straight from the packed rows,
    // the whole list in pieces on every core.
    const auto bodies = grid->bodyRows(b.top);
    const bool allShown = int(rows.size()) == b.rows();
    QString text = allShown && b.left >= 1 && b.right < grid->Cols() && size_t(b.rows()) <= bodies.size()
        ? ClipboardText::encode(bodies.first(size_t(b.rows())), b.left - 1, b.cols())
        : ClipboardText::encode(int(rows.size()), b.cols(), cell);
    QGuiApplication::clipboard()->setMimeData(cellsMimeData(std::move(text), int(rows.size()), b.cols(), cell));
}

void EditCommands::cut()
{
    if (editorHasFocus()) {
        m_editor.cut();
        return;
    }
    copy();
    clearSelectedCells(QStringLiteral("剪切"));
}

void EditCommands::clear()
{
    if (editorHasFocus()) {
        m_editor.del();
        return;
    }
    clearSelectedCells(QStringLiteral("删除内容"));
}

void EditCommands::paste()
{
    if (editorHasFocus()) {
        m_editor.paste();
        return;
    }
    m_hooks.settle();
    const QString text = clipboardCellsText(QGuiApplication::clipboard()->mimeData());
    if (text.isEmpty())
        return;
    FlexGrid *grid = &m_list.grid();
    const int lastCol = grid->Cols() - 1;
    const Block b = selectedBlock(*grid);
    qint64 dropped = 0;
    QString value;
    if (!b.isEmpty() && (b.rows() > 1 || b.cols() > 1) && ClipboardText::isSingleValue(text, &value)) {
        // One value into a block fills the block, which stays the selection.
        auto change = m_history.beginRowsChange(QStringLiteral("粘贴"));
        const GridSpot before = change->spotBefore;
        // A paste that runs out of memory changes nothing: the rows it
        // changed so far get their cells back and the cursor its place, and
        // the failure goes on to the command's message (内存不足).
        try {
            PackedRowBuilder builder;
            const std::vector<QStringView> row(size_t(b.cols()), QStringView(value));
            for (int r = grid->nextShownRow(b.top); r <= b.bottom; r = grid->nextShownRow(r + 1)) {
                change->touch(r);
                grid->setBodyRow(r, rowWithFields(grid->bodyRow(r), b.left, b.right, row, builder));
            }
            grid->setRow(b.top);
            grid->setCol(b.left);
            grid->setRowSel(b.bottom);
            grid->setColSel(b.right);
            grid->scrollCurrentCellIntoView();
            m_list.showPosition();
            m_history.finishRowsChange(std::move(change));
        } catch (const std::bad_alloc &) {
            if (change) // else the history has put the rows back
                change->abandon();
            grid->setRow(before.row);
            grid->setCol(before.col);
            grid->setRowSel(before.rowSel);
            grid->setColSel(before.colSel);
            m_list.showPosition();
            throw;
        }
    } else {
        // Field by field from the current cell on (BlockPaste); its failure
        // goes on to the command's message too.
        dropped = BlockPaste::paste(m_list, m_history, text, b.top, b.left).dropped;
    }
    if (dropped > 0)
        m_statusBar.setSimpleText(m_statusBar.SimpleText()
                                 + QStringLiteral("  有 %1 个字段超出第 %2 列，未粘贴").arg(dropped).arg(lastCol));
}
