#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QUndoCommand>

#include <utility>
#include <vector>

class frmMain;

// Where the cursor and the other corner of the selection stand.
struct GridSpot
{
    int row = 1;
    int col = 1;
    int rowSel = 1;
    int colSel = 1;

    static GridSpot cell(int row, int col) { return {row, col, row, col}; }
};

// The steps of the list's history. Each keeps what it needs as row handles
// (PackedRow shares its text), never a copy of the list: an edit, a paste, a
// cut or a clear keeps the changed rows before and after, Add and Copy the
// rows they appended, Delete the one row it took out, a sort its
// permutation. Every command is pushed after its change was made the
// ordinary way, so its first redo() does nothing. Undo and redo put the
// cursor back on the changed cells and refresh the position display.
class ListCommand : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;

    GridSpot spotBefore; // the cursor after undo
    GridSpot spotAfter;  // the cursor after redo

protected:
    ListCommand(frmMain &form, const QString &text);
    virtual void revert() = 0;
    virtual void apply() = 0;

    frmMain &m_form;

private:
    bool m_done = true; // the change is already in the grid
};

// Cell texts and appended rows. Created before the change, told each row it
// is about to change (touch, rows in any order, each once or more), then
// finish() after the change reads the new state.
class RowsChangeCommand : public ListCommand
{
public:
    RowsChangeCommand(frmMain &form, const QString &text);
    void touch(int row);
    void finish();
    // Nothing differs from before: no step worth keeping.
    bool changesNothing() const;
    // The change failed half-way (out of memory): every row touched so far
    // gets its old cells back, rows appended go, and no step is kept.
    void abandon() { revert(); }

protected:
    void revert() override;
    void apply() override;

private:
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

// Delete of one row: its handle and the number of the position that went.
class DeleteRowCommand : public ListCommand
{
public:
    DeleteRowCommand(frmMain &form, int row, PackedRow body, QString lastNumber);

protected:
    void revert() override;
    void apply() override;

private:
    int m_row;
    PackedRow m_body;
    QString m_lastNumber;
};

// A sort: rows first + i took the old rows first + order[i].
class SortCommand : public ListCommand
{
public:
    struct Indicator
    {
        int col = -1;
        bool descending = false;
    };
    SortCommand(frmMain &form, const QString &text, int firstRow, std::vector<int> order, Indicator before,
                Indicator after);

protected:
    void revert() override;
    void apply() override;

private:
    int m_firstRow;
    std::vector<int> m_order;
    Indicator m_before;
    Indicator m_after;
};
