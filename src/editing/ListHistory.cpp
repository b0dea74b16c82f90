#include "editing/ListHistory.h"

#include "platform/core/AllocationPoints.h"
#include "platform/core/MemoryUse.h"
#include "platform/grid/FlexGrid.h"

#include <QUndoStack>

#include <algorithm>

#include <unistd.h>

// ---- steps -----------------------------------------------------------------

ListStep::ListStep(ContactList &list, const QString &text)
    : m_list(list)
{
    setText(text);
}

void ListStep::undo()
{
    if (m_forgotten)
        return;
    revert();
    m_list.placeCursor(spotBefore);
}

void ListStep::redo()
{
    if (m_done) {
        m_done = false;
        return;
    }
    if (m_forgotten)
        return;
    apply();
    m_list.placeCursor(spotAfter);
}

void ListStep::forget()
{
    m_forgotten = true;
    release();
}

// ---- cell texts and appended rows ------------------------------------------

RowsChange::RowsChange(ContactList &list, const QString &text)
    : ListStep(list, text)
{
    m_rowsBefore = list.grid().Rows();
    spotBefore = list.spot();
}

void RowsChange::touch(int row)
{
    if (row < 0 || row >= m_rowsBefore)
        return; // an appended row: finish() takes it whole
    // A row touched again keeps its first state; repeats are dropped at finish().
    if (!m_changed.empty() && m_changed.back().row == row)
        return;
    m_changed.push_back({row, m_list.grid().bodyRow(row), {}});
}

void RowsChange::finish()
{
    const FlexGrid &grid = m_list.grid();
    m_rowsAfter = grid.Rows();
    std::stable_sort(m_changed.begin(), m_changed.end(),
                     [](const Changed &a, const Changed &b) { return a.row < b.row; });
    m_changed.erase(std::unique(m_changed.begin(), m_changed.end(),
                                [](const Changed &a, const Changed &b) { return a.row == b.row; }),
                    m_changed.end());
    // Rows the change removed again count as unchanged here; the list only
    // ever grows within one of these steps.
    m_changed.erase(std::remove_if(m_changed.begin(), m_changed.end(),
                                   [&](const Changed &c) { return c.row >= m_rowsAfter; }),
                    m_changed.end());
    for (Changed &c : m_changed)
        c.after = grid.bodyRow(c.row);
    m_changed.erase(std::remove_if(m_changed.begin(), m_changed.end(),
                                   [](const Changed &c) { return c.before == c.after; }),
                    m_changed.end());
    for (int r = m_rowsBefore; r < m_rowsAfter; ++r)
        m_appended.emplace_back(grid.TextMatrix(r, 0), grid.bodyRow(r));
    spotAfter = m_list.spot();
    // Both sides of a change may outlive the grid's rows; two bytes a unit.
    m_bytes = qsizetype(sizeof(*this));
    for (const Changed &c : m_changed)
        m_bytes += 2 * (c.before.storageSize() + c.after.storageSize()) + qsizetype(sizeof(Changed));
    for (const auto &[number, body] : m_appended)
        m_bytes += 2 * (number.size() + body.storageSize()) + qsizetype(sizeof(m_appended[0]));
}

void RowsChange::release()
{
    m_changed = {};
    m_appended = {};
    m_bytes = 0;
}

bool RowsChange::changesNothing() const
{
    return m_changed.empty() && m_rowsAfter == m_rowsBefore;
}

void RowsChange::revert()
{
    FlexGrid &grid = m_list.grid();
    if (grid.Rows() > m_rowsBefore)
        grid.setRows(m_rowsBefore);
    for (const Changed &c : m_changed)
        grid.setBodyRow(c.row, c.before);
}

void RowsChange::apply()
{
    FlexGrid &grid = m_list.grid();
    for (const Changed &c : m_changed)
        grid.setBodyRow(c.row, c.after);
    if (!m_appended.empty()) {
        grid.setRows(m_rowsBefore + int(m_appended.size()));
        for (size_t i = 0; i < m_appended.size(); ++i) {
            const int row = m_rowsBefore + int(i);
            grid.setTextMatrix(row, 0, m_appended[i].first);
            grid.setBodyRow(row, m_appended[i].second);
        }
    }
}

// ---- rows taken out or put in ---------------------------------------------

RowShift::RowShift(ContactList &list, const QString &text, Kind kind, std::vector<ShiftedRow> rows)
    : ListStep(list, text)
    , m_kind(kind)
    , m_rows(std::move(rows))
{
}

qsizetype RowShift::heldBytes() const
{
    qsizetype bytes = 0;
    for (const ShiftedRow &row : m_rows)
        bytes += 2 * (row.body.storageSize() + row.lastNumber.size()) + qsizetype(sizeof(ShiftedRow));
    return bytes;
}

void RowShift::remove(const ShiftedRow &row)
{
    m_list.grid().removeRowKeepingFixedCols(row.row);
}

void RowShift::insert(const ShiftedRow &row)
{
    m_list.grid().insertRowKeepingFixedCols(row.row, row.body, row.lastNumber);
}

// Each move is undone by its opposite, the last one first.
void RowShift::revert()
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        m_kind == Removal ? insert(*it) : remove(*it);
}

void RowShift::apply()
{
    for (const ShiftedRow &row : m_rows)
        m_kind == Removal ? remove(row) : insert(row);
}

// ---- rows reordered --------------------------------------------------------

RowPermutation::RowPermutation(ContactList &list, const QString &text, int firstRow, std::vector<int> order,
                               SortIndicator before, SortIndicator after)
    : ListStep(list, text)
    , m_firstRow(firstRow)
    , m_order(std::move(order))
    , m_before(before)
    , m_after(after)
{
}

void RowPermutation::revert()
{
    std::vector<int> inverse(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        inverse[size_t(m_order[i])] = int(i);
    FlexGrid &grid = m_list.grid();
    grid.permuteRows(m_firstRow, inverse);
    grid.setSortIndicator(m_before.col, m_before.descending);
}

void RowPermutation::apply()
{
    FlexGrid &grid = m_list.grid();
    grid.permuteRows(m_firstRow, m_order);
    grid.setSortIndicator(m_after.col, m_after.descending);
}

// ---- the history -----------------------------------------------------------

namespace {

// A tenth of the machine's memory, 512 MiB at most.
qsizetype defaultByteLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const qsizetype cap = qsizetype(512) << 20;
    if (pages <= 0 || pageSize <= 0)
        return cap;
    return std::min(cap, qsizetype(pages) * qsizetype(pageSize) / 10);
}

} // namespace

ListHistory::ListHistory(ContactList &list, QObject *parent)
    : QObject(parent), m_list(list), m_stack(new QUndoStack(this)), m_byteLimit(defaultByteLimit())
{
    // Each step holds row handles or a permutation, never the list; the
    // limit keeps a long session of million-row sorts bounded too.
    m_stack->setUndoLimit(200);
    connect(m_stack, &QUndoStack::canUndoChanged, this, &ListHistory::tellCanUndo);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &ListHistory::canRedoChanged);
    connect(m_stack, &QUndoStack::indexChanged, this, [this] {
        tellCanUndo();
        if (!m_resetting)
            Q_EMIT listChanged();
    });
}

ListHistory::~ListHistory() = default;

std::unique_ptr<RowsChange> ListHistory::beginRowsChange(const QString &text)
{
    return std::make_unique<RowsChange>(m_list, text);
}

void ListHistory::finishRowsChange(std::unique_ptr<RowsChange> change)
{
    try {
        change->finish();
    } catch (...) {
        change->abandon(); // out of memory: no step, and no change without one
        throw;
    }
    if (!change->changesNothing())
        keep(std::move(change));
}

void ListHistory::finishRowsChange(std::unique_ptr<RowsChange> change, const GridSpot &spotAfter)
{
    try {
        change->finish();
    } catch (...) {
        change->abandon();
        throw;
    }
    change->spotAfter = spotAfter;
    if (!change->changesNothing())
        keep(std::move(change));
}

void ListHistory::commitCellText(int row, int col, const QString &text)
{
    FlexGrid &grid = m_list.grid();
    if (grid.TextMatrix(row, col) == text)
        return; // the same text back changes nothing worth a step
    auto change = beginRowsChange(QStringLiteral("编辑"));
    change->touch(row);
    grid.setTextMatrix(row, col, text);
    try {
        change->finish();
    } catch (...) {
        change->abandon();
        throw;
    }
    change->spotBefore = change->spotAfter = GridSpot::cell(row, col);
    keep(std::move(change));
}

void ListHistory::appendRowsUndoable(std::vector<PackedRow> rows, const QString &text)
{
    if (rows.empty())
        return;
    FlexGrid &grid = m_list.grid();
    auto change = beginRowsChange(text);
    const int first = grid.Rows();
    grid.appendPackedRows(std::move(rows), first);
    grid.setRow(first);
    grid.setCol(1);
    grid.scrollCurrentCellIntoView();
    m_list.showPosition();
    try {
        change->finish();
    } catch (...) {
        change->abandon();
        throw;
    }
    keep(std::move(change));
}

void ListHistory::recordRowRemoval(ShiftedRow removed, const GridSpot &before, const GridSpot &after)
{
    std::vector<ShiftedRow> rows;
    rows.push_back(std::move(removed));
    recordRowShift(QStringLiteral("删除行"), RowShift::Removal, std::move(rows), before, after);
}

void ListHistory::recordRowShift(const QString &text, RowShift::Kind kind, std::vector<ShiftedRow> rows,
                                 const GridSpot &before, const GridSpot &after)
{
    auto step = std::make_unique<RowShift>(m_list, text, kind, std::move(rows));
    step->spotBefore = before;
    step->spotAfter = after;
    keep(std::move(step));
}

void ListHistory::sortRows(int firstRow, int lastRow, int firstKey, int lastKey, bool descending,
                           const QString &text)
{
    FlexGrid &grid = m_list.grid();
    if (firstRow < grid.FixedRows() || lastRow <= firstRow)
        return;
    const SortIndicator before{grid.sortIndicatorCol(), grid.sortIndicatorDescending()};
    SortIndicator after;
    if (firstKey == lastKey && firstRow == grid.FixedRows() && lastRow == grid.Rows() - 1)
        after = {firstKey, descending};
    std::vector<int> order = grid.sortRows(firstRow, lastRow, firstKey, lastKey, descending);
    grid.setSortIndicator(after.col, after.descending);
    recordPermutation(text, firstRow, std::move(order), before, after);
}

void ListHistory::recordPermutation(const QString &text, int firstRow, std::vector<int> order,
                                    SortIndicator before, SortIndicator after)
{
    auto step = std::make_unique<RowPermutation>(m_list, text, firstRow, std::move(order), before, after);
    step->spotBefore = step->spotAfter = m_list.spot();
    keep(std::move(step));
}

void ListHistory::push(std::unique_ptr<ListStep> step)
{
    keep(std::move(step));
}

// QUndoStack::push grows its list of steps, and that allocation may fail
// after the change is in the grid: the change is then taken back, so that
// the list is again the one its history ends in, and the failure goes on
// to the command, which says "内存不足". The steps after the current one
// (the redo side) are gone by then; those before stay.
void ListHistory::keep(std::unique_ptr<ListStep> step)
{
    ListStep *const made = step.get();
    try {
        allocationPoint(); // where the stack allocates; tests make it fail
        m_stack->push(made);
    } catch (...) {
        if (m_stack->index() > 0 && m_stack->command(m_stack->index() - 1) == made) {
            // Taken: what failed came after (a listener of the stack's
            // signals), and the list and its history agree.
            step.release();
            throw;
        }
        try {
            step->undo();
        } catch (...) {
            // Not even the way back: the list stands changed without a step,
            // so at least closing asks before it goes.
            m_stack->resetClean();
        }
        Q_EMIT canRedoChanged(m_stack->canRedo()); // the push dropped the steps after the current one
        throw;
    }
    step.release();
    keepWithinLimit();
}

void ListHistory::undo()
{
    // The forgotten steps are the oldest: undo stops where they begin.
    if (m_stack->index() > forgottenSteps())
        m_stack->undo();
}

qsizetype ListHistory::heldBytes() const
{
    qsizetype bytes = 0;
    for (int i = 0; i < m_stack->count(); ++i)
        bytes += static_cast<const ListStep *>(m_stack->command(i))->heldBytes();
    return bytes;
}

int ListHistory::forgottenSteps() const
{
    int forgotten = 0;
    while (forgotten < m_stack->count()
           && static_cast<const ListStep *>(m_stack->command(forgotten))->isForgotten())
        ++forgotten;
    return forgotten;
}

// Forgets the oldest steps until the rest hold no more than the limit; the
// step just made always stays.
void ListHistory::keepWithinLimit()
{
    qsizetype bytes = heldBytes();
    int forgotten = 0;
    for (int i = 0; i + 1 < m_stack->count() && bytes > m_byteLimit; ++i) {
        auto *step = const_cast<ListStep *>(static_cast<const ListStep *>(m_stack->command(i)));
        if (step->isForgotten())
            continue;
        bytes -= step->heldBytes();
        step->forget();
        ++forgotten;
    }
    if (forgotten > 0) {
        tellCanUndo();
        Q_EMIT stepsForgotten(forgotten);
    }
}

void ListHistory::tellCanUndo()
{
    const bool can = canUndo();
    if (can != m_couldUndo) {
        m_couldUndo = can;
        Q_EMIT canUndoChanged(can);
    }
}

void ListHistory::redo()
{
    m_stack->redo();
}

void ListHistory::reset()
{
    m_resetting = true;
    m_stack->clear();
    m_resetting = false;
    // A new list: the rows of the old one and the steps that held them are
    // gone, and so that opening list after list does not keep the process at
    // the size of all of them, their memory goes back to the system.
    returnFreedMemory();
    m_list.grid().setSortIndicator(-1, false);
    Q_EMIT listChanged();
    Q_EMIT matchesFile();
}

void ListHistory::setClean()
{
    m_stack->setClean();
    Q_EMIT matchesFile();
}

void ListHistory::setModified()
{
    m_stack->resetClean();
}

bool ListHistory::isModified() const
{
    return !m_stack->isClean();
}

int ListHistory::stepCount() const
{
    return m_stack->count();
}

QString ListHistory::undoText() const
{
    return m_stack->undoText();
}

bool ListHistory::canUndo() const
{
    return m_stack->canUndo() && m_stack->index() > forgottenSteps();
}

bool ListHistory::canRedo() const
{
    return m_stack->canRedo();
}
