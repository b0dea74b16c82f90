#include "app/frmMain.h"

#include "editing/ListHistory.h"
#include "files/FileFaults.h"
#include "files/format/ContactFile.h"
#include "files/format/ParallelRead.h"
#include "platform/controls/ProgressScope.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QScopeGuard>

#include <new>

namespace {

// Handles of the contact rows, no cell copied.
std::vector<PackedRow> contactRows(const FlexGrid &grid)
{
    std::vector<PackedRow> rows;
    rows.reserve(size_t(std::max(0, grid.Rows() - 1)));
    for (int r = 1; r < grid.Rows(); ++r)
        rows.push_back(grid.bodyRow(r));
    return rows;
}

// The list as it stands, by handles: enough to put it back when filling the
// grid with a new one runs out of memory halfway. Row numbers are kept only
// where they are not the row's own index, which they nearly always are.
struct ListSnapshot
{
    std::vector<PackedRow> bodies;
    std::vector<std::pair<int, QString>> otherNumbers;
    int row = 0, col = 0, topRow = 0, leftCol = 0;

    explicit ListSnapshot(const FlexGrid &grid)
        : bodies(contactRows(grid)), row(grid.Row()), col(grid.Col()), topRow(grid.TopRow()), leftCol(grid.LeftCol())
    {
        for (int r = 1; r < grid.Rows(); ++r) {
            if (!isOwnNumber(grid.cellView(r, 0), r))
                otherNumbers.emplace_back(r, grid.TextMatrix(r, 0));
        }
    }

    static bool isOwnNumber(QStringView text, int row)
    {
        if (text.isEmpty() || text.front() < u'1' || text.front() > u'9')
            return false;
        bool ok = false;
        int digits = 1;
        for (int rest = row; rest >= 10; rest /= 10)
            ++digits;
        return text.size() == digits && text.toInt(&ok) == row && ok;
    }

    void restore(FlexGrid &grid)
    {
        grid.setRows(1);
        grid.appendPackedRows(std::move(bodies), 1);
        for (const auto &[r, number] : otherNumbers)
            grid.setTextMatrix(r, 0, number);
        if (grid.Rows() <= grid.FixedRows())
            return;
        grid.setTopRow(std::min(topRow, grid.Rows() - 1));
        grid.setLeftCol(leftCol);
        grid.setRow(std::min(row, grid.Rows() - 1));
        grid.setCol(col);
    }
};

// The grid holds only the header row afterwards, then the rows (read with one
// field per contact column, so none holds more cells). Returns once the grid
// holds the new list; out of memory while filling puts the old list back
// before it is passed on.
void fillGrid(FlexGrid &grid, std::vector<PackedRow> rows, bool &refilled)
{
    ListSnapshot before(grid);
    try {
        grid.setRows(1);
        grid.appendFittingPackedRows(std::move(rows), 1);
        passFileStep(FileStep::Fill);
    } catch (const std::bad_alloc &) {
        rows.clear();
        before.restore(grid);
        throw;
    }
    refilled = true;
}

// Reads the file into the grid; a read that ended inside a record keeps
// what it read and fails.
void readIntoGrid(FlexGrid &grid, const QString &path, FileKind kind, bool &refilled)
{
    std::vector<PackedRow> rows;
    try {
        rows = readContactFile(path, kind, grid.Cols() - 1);
    } catch (CutShortRead &cut) {
        fillGrid(grid, std::move(cut.rows()), refilled);
        throw;
    }
    fillGrid(grid, std::move(rows), refilled);
}

} // namespace

// The whole file is read, decoded and parsed before the grid is touched, so a
// file that cannot be read or decoded (or memory that runs out meanwhile)
// leaves the list as it was.
void frmMain::ReadTabRows(const QString &path)
{
    const ProgressScope progress(*StatusBar, m_runtime);
    passFileStep(FileStep::Read);
    // Another list in the grid, complete or not: no step of the old one's
    // history applies to it.
    const auto freshHistory = qScopeGuard([this] {
        if (listFile.gridRefilled)
            history->reset();
    });
    readIntoGrid(*MSFlexGrid1, path, FileKind::Tab, listFile.gridRefilled);
}

void frmMain::ReadCsvRows(const QString &path)
{
    const ProgressScope progress(*StatusBar, m_runtime);
    passFileStep(FileStep::Read);
    const auto freshHistory = qScopeGuard([this] {
        if (listFile.gridRefilled)
            history->reset();
    });
    readIntoGrid(*MSFlexGrid1, path, FileKind::Csv, listFile.gridRefilled);
}

void frmMain::WriteTabRows(const QString &path)
{
    const ProgressScope progress(*StatusBar, m_runtime);
    passFileStep(FileStep::Write);
    writeTabFile(path, MSFlexGrid1->bodyRows(1), MSFlexGrid1->Cols() - 1);
}

void frmMain::WriteCsvRows(const QString &path)
{
    const ProgressScope progress(*StatusBar, m_runtime);
    passFileStep(FileStep::Write);
    writeCsvFile(path, MSFlexGrid1->bodyRows(1), MSFlexGrid1->Cols() - 1);
}
