// Sorting and row operations on the main window's grid, holding 100,000 and
// 1,000,000 contacts, and the floors under them: ordering row handles by a
// key already known, moving every handle one place up, appending one handle.
// The window's own commands (AddGridLine, CopyLine, DeleteGridLine) run too:
// they add the cursor moves, keystrokes and repaint that the user waits for.

#include "BenchRuntime.h"
#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "platform/grid/FlexGrid.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

using benchmark::State;


// Grid columns: 1 is the name, 5 the work number (area code, dash, number),
// 7 the mobile number (eleven digits, read as a number by the sort), 10 the
// address (Chinese text, nearly every one distinct: the most collation work).
struct SortColumn
{
    const char *label;
    int col;
};
constexpr int kWorkPhoneCol = 5;
constexpr SortColumn kSortColumns[] = {
    {"name", 1}, {"work_phone", kWorkPhoneCol}, {"mobile", 7}, {"address", 10}};

std::string name(const std::string &what, int rows)
{
    return what + "/" + sizeLabel(rows);
}

void sortBy(State &state, BenchSession &session, int rows, int col)
{
    FlexGrid &grid = session.grid();
    for (auto _ : state) {
        state.PauseTiming(); // every run sorts the list as the file has it
        session.loadGrid(rows);
        grid.setRow(1);
        grid.setCol(col);
        returnFreedMemory();
        state.ResumeTiming();
        grid.setSort(1);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The least a sort can do once every row's rank is known: order the indexes
// by it, stably, and put the row handles into that order.
void sortFloor(State &state, BenchSession &session, int rows)
{
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    std::vector<size_t> keys(contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i)
        keys[i] = qHash(contacts[i].cell(0));
    for (auto _ : state) {
        startCold(state);
        std::vector<int> order(contacts.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        std::vector<PackedRow> sorted;
        sorted.reserve(contacts.size());
        for (const int i : order)
            sorted.push_back(contacts[size_t(i)]);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The least a sort by a column of distinct texts can do: one collation key
// per text, the keys sorted. Work numbers are nearly all distinct.
void collationFloor(State &state, BenchSession &session, int rows, int col)
{
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        startCold(state);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(contacts.size());
        for (const PackedRow &row : contacts)
            keys.push_back(collator.sortKey(row.cell(col - 1).toString()));
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void deleteFirstRow(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    for (auto _ : state) {
        grid.removeRowKeepingFixedCols(1);
        state.PauseTiming(); // back to the same count for the next run
        grid.appendCopyOfRow(1, {QString::number(grid.Rows())});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// Moving the contacts' row handles up by one place, as raw bytes.
void moveHandlesFloor(State &state, int rows)
{
    std::vector<char> bodies((size_t(rows) + 1) * sizeof(PackedRow));
    for (auto _ : state) {
        std::memmove(bodies.data() + sizeof(PackedRow), bodies.data() + 2 * sizeof(PackedRow),
                     (size_t(rows) - 1) * sizeof(PackedRow));
        benchmark::DoNotOptimize(bodies.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void copyRow(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    const int source = rows / 2;
    for (auto _ : state)
        grid.appendCopyOfRow(source, {QString::number(grid.Rows())});
    state.SetItemsProcessed(state.iterations());
}

void addRow(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    for (auto _ : state) {
        grid.setRows(grid.Rows() + 1);
        grid.setTextMatrix(grid.Rows() - 1, 0, QString::number(grid.Rows() - 1));
    }
    state.SetItemsProcessed(state.iterations());
}

// One handle appended to a vector, with the number text it gets.
void appendHandleFloor(State &state, BenchSession &session)
{
    const PackedRow row = session.contacts(BenchSession::kSmall).front();
    std::vector<PackedRow> bodies;
    std::vector<QString> heads;
    for (auto _ : state) {
        bodies.push_back(row);
        heads.push_back(QString::number(qsizetype(heads.size())));
    }
    state.SetItemsProcessed(state.iterations());
}

// ---- the window's commands ---------------------------------------------------

void addGridLine(State &state, BenchSession &session, int rows)
{
    frmMain &form = session.form();
    session.loadGrid(rows);
    for (auto _ : state)
        form.AddGridLine();
    session.settle();
    state.SetItemsProcessed(state.iterations());
}

void copyLine(State &state, BenchSession &session, int rows)
{
    frmMain &form = session.form();
    session.loadGrid(rows);
    for (auto _ : state) {
        state.PauseTiming();
        form.MSFlexGrid1->setRow(1);
        state.ResumeTiming();
        form.CopyLine();
        state.PauseTiming(); // the keystrokes it queued, and the repaint
        session.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void deleteGridLine(State &state, BenchSession &session, int rows)
{
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    for (auto _ : state) {
        state.PauseTiming();
        grid.setRow(1);
        state.ResumeTiming();
        form.DeleteGridLine();
        state.PauseTiming();
        session.settle();
        grid.appendCopyOfRow(1, {QString::number(grid.Rows())});
        state.ResumeTiming();
    }
    if (grid.Rows() != rows + 1)
        state.SkipWithError("DeleteGridLine did not delete");
    state.SetItemsProcessed(state.iterations());
}

template<typename Fn>
benchmark::internal::Benchmark *addRowCase(const std::string &what, int rows,
                                           BenchSession &session, Fn fn)
{
    return addBenchmark(name(what, rows), [&session, rows, fn](State &state) {
        fn(state, session, rows);
    });
}

} // namespace

void registerGridBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : session.sizes()) {
        for (const SortColumn &column : kSortColumns) {
            const int col = column.col;
            wholeList(addBenchmark(name(std::string("Sort/") + column.label, rows),
                                   [&session, rows, col](State &state) {
                                       sortBy(state, session, rows, col);
                                   }),
                      rows);
        }
        wholeList(addRowCase("Baseline/SortByKnownRank", rows, session, sortFloor), rows);
        wholeList(addBenchmark(name("Baseline/CollationKeys/work_phone", rows),
                               [&session, rows](State &state) {
                                   collationFloor(state, session, rows, kWorkPhoneCol);
                               }),
                  rows);
    }

    for (const int rows : session.sizes()) {
        addRowCase("Rows/DeleteRow1", rows, session, deleteFirstRow)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3);
        addBenchmark(name("Baseline/MoveHandlesUp", rows),
                     [rows](State &state) { moveHandlesFloor(state, rows); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3);
        // A fixed count: each run adds a row, and the list is reloaded after.
        addRowCase("Rows/CopyRow", rows, session, copyRow)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10'000);
        addRowCase("Rows/AddRow", rows, session, addRow)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10'000);
    }
    addBenchmark("Baseline/AppendHandle", [&session](State &state) {
        appendHandleFloor(state, session);
    })->Unit(benchmark::kMicrosecond)->Iterations(10'000);

    for (const int rows : session.sizes()) {
        addRowCase("Command/AddGridLine", rows, session, addGridLine)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
        addRowCase("Command/CopyLine", rows, session, copyLine)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
        addRowCase("Command/DeleteGridLine", rows, session, deleteGridLine)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
    }

    for (const int rows : session.sizes()) {
        const std::string size = " " + sizeLabel(rows);
        for (const SortColumn &column : kSortColumns)
            report.compare(std::string("Sort by ") + column.label + size,
                           name(std::string("Sort/") + column.label, rows),
                           {name("Baseline/SortByKnownRank", rows)},
                           "stable sort of indexes by a known key + handle permutation");
        report.compare("  Sort by work_phone" + size + " vs collation",
                       name("Sort/work_phone", rows), {name("Baseline/CollationKeys/work_phone", rows)},
                       "one QCollator sort key per cell, keys sorted");
    }
    for (const int rows : session.sizes()) {
        const std::string size = " " + sizeLabel(rows);
        report.compare("Delete row 1" + size, name("Rows/DeleteRow1", rows),
                       {name("Baseline/MoveHandlesUp", rows)}, "memmove of the row pointers");
        report.compare("Copy a row" + size, name("Rows/CopyRow", rows), {"Baseline/AppendHandle"},
                       "push_back of a row handle and its number");
        report.compare("Add a row" + size, name("Rows/AddRow", rows), {"Baseline/AppendHandle"},
                       "push_back of a row handle and its number");
    }
    for (const int rows : session.sizes()) {
        const std::string size = " " + sizeLabel(rows);
        // AddGridLine runs DoEvents, which repaints the grid.
        report.compare("AddGridLine command" + size, name("Command/AddGridLine", rows),
                       {name("Rows/AddRow", rows), name("Paint", rows)},
                       "the grid's own add-a-row + one repaint");
        report.compare("CopyLine command" + size, name("Command/CopyLine", rows),
                       {name("Rows/CopyRow", rows)}, "the grid's own copy-a-row");
        report.compare("DeleteGridLine command" + size, name("Command/DeleteGridLine", rows),
                       {name("Rows/DeleteRow1", rows)}, "the grid's own delete");
    }
}
