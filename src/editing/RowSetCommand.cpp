#include "editing/RowSetCommand.h"

#include "app/frmMain.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <memory>

namespace {

std::vector<int> positionsOf(const std::vector<std::pair<int, PackedRow>> &rows)
{
    std::vector<int> positions;
    positions.reserve(rows.size());
    for (const auto &row : rows)
        positions.push_back(row.first);
    return positions;
}

} // namespace

std::unique_ptr<RowSetCommand> RowSetCommand::make(frmMain &form, const QString &text, Kind kind,
                                                   std::vector<std::pair<int, PackedRow>> rows)
{
    FlexGrid &grid = *form.MSFlexGrid1;
    if (kind == Remove) {
        for (auto &[row, body] : rows) {
            if (row < grid.FixedRows() || row >= grid.Rows())
                throw ProgramError(ProgramError::InvalidRowValue);
            body = grid.bodyRow(row);
        }
    }
    // Allocated before the change, so the change never stands without its step.
    std::unique_ptr<RowSetCommand> command(
        new RowSetCommand(form, text, kind, std::move(rows), grid.rowNumbersOffPosition()));
    command->apply();
    return command;
}

RowSetCommand::RowSetCommand(frmMain &form, const QString &text, Kind kind,
                             std::vector<std::pair<int, PackedRow>> rows,
                             std::vector<std::pair<int, QString>> numbersBefore)
    : ListCommand(form, text), m_kind(kind), m_rows(std::move(rows)), m_numbersBefore(std::move(numbersBefore))
{
}

void RowSetCommand::removeRows()
{
    m_form.MSFlexGrid1->removeRowsRenumbering(positionsOf(m_rows));
}

void RowSetCommand::insertRows()
{
    // The handles share their texts: the step keeps its own.
    m_form.MSFlexGrid1->insertRowsRenumbering(m_rows);
}

void RowSetCommand::revert()
{
    if (m_kind == Remove)
        insertRows();
    else
        removeRows();
    m_form.MSFlexGrid1->restoreRowNumbers(m_numbersBefore);
}

void RowSetCommand::apply()
{
    if (m_kind == Remove)
        removeRows();
    else
        insertRows();
}
