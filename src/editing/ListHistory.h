#pragma once

#include "platform/core/PackedRow.h"
#include "rows/ContactList.h"

#include <QObject>
#include <QString>
#include <QUndoCommand>

#include <memory>
#include <utility>
#include <vector>

class QUndoStack;

// One step of the list's history. Each keeps what it needs as row handles
// (PackedRow shares its text), never a copy of the list. A step is made after
// its change was made the ordinary way, so its first redo() does nothing;
// undo and redo put the cursor back on the changed cells (spotBefore,
// spotAfter) and show the position.
class ListStep : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;

    GridSpot spotBefore; // the cursor after undo
    GridSpot spotAfter;  // the cursor after redo

    // Bytes of text and order that the step may be the last to hold: what
    // it costs to keep it.
    virtual qsizetype heldBytes() const { return 0; }
    // Lets go of everything the step holds; it can be neither undone nor
    // redone any more. The history does this to its oldest steps when they
    // hold too much.
    void forget();
    bool isForgotten() const { return m_forgotten; }

protected:
    ListStep(ContactList &list, const QString &text);
    virtual void revert() = 0;
    virtual void apply() = 0;
    // Frees what the step holds (forget).
    virtual void release() {}

    ContactList &m_list;

private:
    bool m_done = true; // the change is already in the grid
    bool m_forgotten = false;
};

// Cell texts and appended rows (an edit, a paste, a cut or a clear keeps the
// changed rows before and after; Add, Copy and imports the rows they
// appended). Made before the change, told each row it is about to change
// (touch, rows in any order, each once or more), then finished once the
// change is made.
class RowsChange : public ListStep
{
public:
    RowsChange(ContactList &list, const QString &text);
    void touch(int row);
    // Reads the new state of the touched rows and of the rows appended since
    // the step was made; spotAfter becomes the cursor as it stands.
    void finish();
    // Nothing differs from before: no step worth keeping.
    bool changesNothing() const;
    qsizetype heldBytes() const override { return m_bytes; }
    // The change failed half-way (out of memory): every row touched so far
    // gets its old cells back, rows appended go, and no step is kept.
    void abandon() { revert(); }

protected:
    void revert() override;
    void apply() override;
    void release() override;

private:
    qsizetype m_bytes = 0;
    struct Changed
    {
        int row;
        PackedRow before;
        PackedRow after;
    };
    int m_rowsBefore = 0;
    int m_rowsAfter = 0;
    std::vector<Changed> m_changed;
    std::vector<std::pair<QString, PackedRow>> m_appended;
};

// One contact row taken out of the list or put into it by the grid's
// row-keeping moves (the numbers of the positions stay, the contents move):
// its position, its handle, and the number of the last position, the one
// that went with a removal or came with an insertion.
struct ShiftedRow
{
    int row = 0;
    PackedRow body;
    QString lastNumber;
};

// Rows taken out (removeRowKeepingFixedCols) or put in
// (insertRowKeepingFixedCols), one after the other in the order given.
class RowShift : public ListStep
{
public:
    enum Kind { Removal, Insertion };
    RowShift(ContactList &list, const QString &text, Kind kind, std::vector<ShiftedRow> rows);
    qsizetype heldBytes() const override;

protected:
    void revert() override;
    void apply() override;
    void release() override { m_rows = {}; }

private:
    void remove(const ShiftedRow &row);
    void insert(const ShiftedRow &row);

    Kind m_kind;
    std::vector<ShiftedRow> m_rows;
};

// The column a header shows the order of (-1: none), and which way.
struct SortIndicator
{
    int col = -1;
    bool descending = false;
};

// Rows put in another order: rows first + i took the old rows first + order[i].
class RowPermutation : public ListStep
{
public:
    RowPermutation(ContactList &list, const QString &text, int firstRow, std::vector<int> order,
                   SortIndicator before, SortIndicator after);
    qsizetype heldBytes() const override { return qsizetype(m_order.size() * sizeof(int)); }

protected:
    void revert() override;
    void apply() override;
    void release() override { m_order = {}; }

private:
    int m_firstRow;
    std::vector<int> m_order;
    SortIndicator m_before;
    SortIndicator m_after;
};

// The list's history of changes for Undo and Redo. Its clean state is the
// list as last opened, created or saved. Its steps address rows by position:
// every change to the cells or the rows is one of its steps, or starts a
// fresh history (reset), or an undo would write old rows over newer ones.
//
// A command that changes the list makes its step in one of these ways:
// - cells or appended rows: beginRowsChange, touch each row before changing
//   it, change the grid, finishRowsChange;
// - rows taken out or put in by the grid's row-keeping moves:
//   recordRowRemoval or recordRowShift after them;
// - rows reordered: sortRows, or recordPermutation after a reordering of
//   its own;
// - any other step (a ListStep of its own): push, after the change.
class ListHistory : public QObject
{
    Q_OBJECT

public:
    explicit ListHistory(ContactList &list, QObject *parent = nullptr);
    ~ListHistory() override;

    std::unique_ptr<RowsChange> beginRowsChange(const QString &text);
    // Finishes the step and keeps it unless it changed nothing.
    void finishRowsChange(std::unique_ptr<RowsChange> change);
    // The same, with the cursor that redo puts back given.
    void finishRowsChange(std::unique_ptr<RowsChange> change, const GridSpot &spotAfter);
    // Writes a committed edit into its cell as one step (none when the text
    // is the cell's already); undo and redo put the cursor on that cell.
    void commitCellText(int row, int col, const QString &text);
    // Appends `rows` at the end of the list as ONE step that Undo takes back
    // whole. Each row holds contact cells, column 1 first (cells past the
    // last column are dropped); the rows are numbered on from the last one,
    // and the cursor goes to column 1 of the first new row, in view. `text`
    // names the step ("导入"). The caller has settled any open edit and
    // pending column choice first.
    void appendRowsUndoable(std::vector<PackedRow> rows, const QString &text);
    // `removed` was taken out of the list just now (the step "删除行").
    void recordRowRemoval(ShiftedRow removed, const GridSpot &before, const GridSpot &after);
    // `rows` were taken out or put in just now, in this order.
    void recordRowShift(const QString &text, RowShift::Kind kind, std::vector<ShiftedRow> rows,
                        const GridSpot &before, const GridSpot &after);
    // Sorts rows firstRow..lastRow by columns firstKey..lastKey as one step;
    // the header of a single key column over all contacts shows the order.
    void sortRows(int firstRow, int lastRow, int firstKey, int lastKey, bool descending, const QString &text);
    // Rows were reordered just now: rows firstRow + i took the old rows
    // firstRow + order[i]; the header showed `before` and shows `after`.
    void recordPermutation(const QString &text, int firstRow, std::vector<int> order, SortIndicator before,
                           SortIndicator after);
    // A step of the caller's own kind, its change made just now.
    void push(std::unique_ptr<ListStep> step);

    void undo();
    void redo();
    // Starts a fresh history: a new list, or one read from a file. The
    // header shows no order any more.
    void reset();
    // The list as it stands is the one in its file now.
    void setClean();
    // The list differs from its file, though no step says how (a list
    // recovered after a crash): closing asks.
    void setModified();
    // True when the list differs from the one last opened, created or saved.
    bool isModified() const;

    // A command that changes the list runs inside one of these. Another
    // command that arrives meanwhile (from the events a question, a dialog or
    // DoEvents process) is refused: it would change the list under the first
    // one's step.
    class CommandScope
    {
    public:
        explicit CommandScope(ListHistory &history) : m_history(history) { ++m_history.m_commandsRunning; }
        ~CommandScope() { --m_history.m_commandsRunning; }
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        ListHistory &m_history;
    };
    bool isCommandRunning() const { return m_commandsRunning > 0; }

    int stepCount() const;
    // What the steps may hold at most: past it the oldest steps are
    // forgotten (the latest always stays). A tenth of the memory, 512 MiB
    // at most.
    void setByteLimit(qsizetype bytes) { m_byteLimit = bytes; }
    qsizetype byteLimit() const { return m_byteLimit; }
    qsizetype heldBytes() const;
    QString undoText() const;
    bool canUndo() const;
    bool canRedo() const;

Q_SIGNALS:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    // The list changed: a step was made, undone or redone, or the history
    // started afresh with another list.
    void listChanged();
    // The list equals the one in its file, or a new one: opened, saved or new.
    void matchesFile();
    // The oldest `count` steps were forgotten: they held too much.
    void stepsForgotten(int count);

private:
    // Every step enters the stack here: a push that fails takes the change back.
    void keep(std::unique_ptr<ListStep> step);
    void keepWithinLimit();
    int forgottenSteps() const;
    void tellCanUndo();

    ContactList &m_list;
    QUndoStack *m_stack;
    bool m_resetting = false;
    qsizetype m_byteLimit;
    bool m_couldUndo = false;
    int m_commandsRunning = 0;
};
