#include "app/frmMain.h"

#include "files/format/ContactFile.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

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

// The grid holds only the header row afterwards, then the parsed rows; a read
// that ended inside a record keeps what it read and fails.
void fillGrid(FlexGrid &grid, ParsedRows parsed)
{
    grid.setRows(1);
    grid.appendPackedRows(std::move(parsed.rows), 1);
    if (!parsed.complete)
        throw ProgramError(ProgramError::FileError);
}

} // namespace

// The whole file is read, decoded and parsed before the grid is touched, so a
// file that cannot be read or decoded (or memory that runs out meanwhile)
// leaves the list as it was.
void frmMain::ReadTabRows(const QString &path)
{
    ParsedRows parsed = readTabFile(path, MSFlexGrid1->Cols() - 1);
    fillGrid(*MSFlexGrid1, std::move(parsed));
}

void frmMain::ReadCsvRows(const QString &path)
{
    ParsedRows parsed = readCsvFile(path, MSFlexGrid1->Cols() - 1);
    fillGrid(*MSFlexGrid1, std::move(parsed));
}

void frmMain::WriteTabRows(const QString &path)
{
    writeTabFile(path, contactRows(*MSFlexGrid1), MSFlexGrid1->Cols() - 1);
}

void frmMain::WriteCsvRows(const QString &path)
{
    writeCsvFile(path, contactRows(*MSFlexGrid1), MSFlexGrid1->Cols() - 1);
}
