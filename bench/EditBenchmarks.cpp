// The Edit menu's commands on whole lists of 100,000 and 1,000,000 contacts:
// copying every contact to the clipboard and pasting it back, and undoing and
// redoing a sort and a delete. Each is set against a floor measured in the
// same run: joining the same cell texts, reading the same clipboard text,
// the sort itself and the grid's own delete.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "editing/EditCommands.h"
#include "editing/ListHistory.h"
#include "editing/model/ClipboardText.h"
#include "platform/grid/FlexGrid.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using benchmark::State;

constexpr int kNameCol = 1;

std::string name(const std::string &what, int rows)
{
    return what + "/" + sizeLabel(rows);
}

void selectAllContacts(FlexGrid &grid)
{
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(grid.Rows() - 1);
    grid.setColSel(grid.Cols() - 1);
}

void copyAll(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    selectAllContacts(session.grid());
    for (auto _ : state)
        session.form().editCommands->copy();
    state.SetItemsProcessed(state.iterations() * rows);
}

// The cell texts joined by Tab and CR LF, nothing quoted.
void joinCellsFloor(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    const FlexGrid &grid = session.grid();
    for (auto _ : state) {
        QString text;
        for (int r = 1; r < grid.Rows(); ++r) {
            for (int c = 1; c < grid.Cols(); ++c) {
                text += grid.cellView(r, c);
                text += c + 1 < grid.Cols() ? u'\t' : u'\r';
            }
            text += u'\n';
        }
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Every contact pasted over itself from the text a copy of all made.
void pasteAll(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    selectAllContacts(session.grid());
    session.form().editCommands->copy();
    for (auto _ : state) {
        state.PauseTiming();
        session.form().history->reset(); // the old rows go, as after many steps
        session.grid().setRow(1);
        session.grid().setCol(1);
        returnFreedMemory();
        state.ResumeTiming();
        session.form().editCommands->paste();
    }
    if (session.grid().Rows() != rows + 1)
        state.SkipWithError("the paste added rows");
    session.form().history->reset();
    state.SetItemsProcessed(state.iterations() * rows);
}

// Every contact pasted into a list without contacts: every row is new, and
// the step keeps them all.
void pasteIntoNewList(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    selectAllContacts(session.grid());
    session.form().editCommands->copy();
    for (auto _ : state) {
        state.PauseTiming();
        session.form().history->reset();
        session.grid().setRows(1);
        returnFreedMemory();
        state.ResumeTiming();
        session.form().editCommands->paste();
    }
    if (session.grid().Rows() != rows + 1)
        state.SkipWithError("the paste did not give every contact");
    session.form().history->reset();
    state.SetItemsProcessed(state.iterations() * rows);
}

void decodeFloor(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    selectAllContacts(session.grid());
    session.form().editCommands->copy();
    const QString text = QGuiApplication::clipboard()->text();
    for (auto _ : state) {
        qsizetype fields = 0;
        ClipboardText::forEachRow(text, [&fields](const std::vector<QStringView> &row) {
            fields += qsizetype(row.size());
            return true;
        });
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void undoRedoSort(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    frmMain &form = session.form();
    form.history->reset();
    form.history->sortRows(1, rows, kNameCol, kNameCol, false, QStringLiteral("排序"));
    for (auto _ : state) {
        form.editCommands->undo();
        form.editCommands->redo();
    }
    form.history->reset();
    state.SetItemsProcessed(state.iterations() * rows);
}

void sortByName(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    for (auto _ : state) {
        state.PauseTiming();
        session.loadGrid(rows);
        grid.setRow(1);
        grid.setCol(kNameCol);
        returnFreedMemory();
        state.ResumeTiming();
        grid.setSort(1);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void undoRedoDelete(State &state, BenchSession &session, int rows)
{
    session.loadGrid(rows);
    frmMain &form = session.form();
    form.history->reset();
    form.DeleteGridLine(); // the cursor's row 1; the runtime answers Yes
    session.settle();
    for (auto _ : state) {
        form.editCommands->undo();
        form.editCommands->redo();
    }
    form.history->reset();
    state.SetItemsProcessed(state.iterations());
}

void deleteRow1Floor(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    for (auto _ : state) {
        grid.removeRowKeepingFixedCols(1);
        grid.insertRowKeepingFixedCols(1, PackedRow(), QString::number(rows));
    }
    state.SetItemsProcessed(state.iterations());
}

template<typename Fn>
benchmark::internal::Benchmark *addEditCase(const std::string &what, int rows, BenchSession &session, Fn fn)
{
    return addBenchmark(name(what, rows), [&session, rows, fn](State &state) { fn(state, session, rows); });
}

} // namespace

void registerEditBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : session.sizes()) {
        wholeList(addEditCase("Edit/CopyAll", rows, session, copyAll), rows);
        wholeList(addEditCase("Baseline/JoinCells", rows, session, joinCellsFloor), rows);
        wholeList(addEditCase("Edit/PasteAll", rows, session, pasteAll), rows);
        wholeList(addEditCase("Edit/PasteIntoNewList", rows, session, pasteIntoNewList), rows);
        wholeList(addEditCase("Baseline/DecodeClipboard", rows, session, decodeFloor), rows);
        wholeList(addEditCase("Edit/UndoRedoSort", rows, session, undoRedoSort), rows);
        wholeList(addEditCase("Edit/SortByName", rows, session, sortByName), rows);
        addEditCase("Edit/UndoRedoDelete", rows, session, undoRedoDelete)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
        addEditCase("Baseline/DeleteAndInsertRow1", rows, session, deleteRow1Floor)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.3);
    }
    for (const int rows : session.sizes()) {
        const std::string size = " " + sizeLabel(rows);
        report.compare("Copy all contacts" + size, name("Edit/CopyAll", rows), {name("Baseline/JoinCells", rows)},
                       "the cell texts joined by Tab and CR LF");
        report.compare("  Copy vs TAB save" + size, name("Edit/CopyAll", rows), {"Save/tab/" + sizeLabel(rows)},
                       "saving the same contacts as a TAB file (goal: within 3x; the clipboard text is the TAB text)");
        report.compare("Paste all contacts" + size, name("Edit/PasteAll", rows),
                       {name("Baseline/DecodeClipboard", rows)}, "reading the clipboard text into field views");
        report.compare("  Paste vs TAB open" + size, name("Edit/PasteAll", rows), {"Open/tab/" + sizeLabel(rows)},
                       "opening the same contacts from a TAB file (goal: within 3x)");
        report.compare("  Paste into a new list vs TAB open" + size, name("Edit/PasteIntoNewList", rows),
                       {"Open/tab/" + sizeLabel(rows)}, "the same: every pasted row new, the step keeps them");
        report.compare("Undo + redo of a sort" + size, name("Edit/UndoRedoSort", rows),
                       {name("Edit/SortByName", rows)}, "the sort itself");
        report.compare("Undo + redo of a delete" + size, name("Edit/UndoRedoDelete", rows),
                       {name("Baseline/DeleteAndInsertRow1", rows)}, "the grid's own delete and insert");
    }
}
