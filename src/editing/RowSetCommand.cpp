#include "editing/RowSetCommand.h"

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

std::unique_ptr<RowSetCommand> RowSetCommand::make(ContactList &list, const QString &text, Kind kind,
                                                   std::vector<std::pair<int, PackedRow>> rows)
{
    FlexGrid &grid = list.grid();
    if (kind == Remove) {
        for (auto &[row, body] : rows) {
            if (row < grid.FixedRows() || row >= grid.Rows())
                throw ProgramError(ProgramError::InvalidRowValue);
            body = grid.bodyRow(row);
        }
    }
    // Allocated before the change, so the change never stands without its step.
    std::unique_ptr<RowSetCommand> command(
        new RowSetCommand(list, text, kind, std::move(rows), grid.rowNumbersOffPosition()));
    command->apply();
    return command;
}

RowSetCommand::RowSetCommand(ContactList &list, const QString &text, Kind kind,
                             std::vector<std::pair<int, PackedRow>> rows,
                             std::vector<std::pair<int, QString>> numbersBefore)
    : ListStep(list, text), m_kind(kind), m_rows(std::move(rows)), m_numbersBefore(std::move(numbersBefore))
{
}

void RowSetCommand::removeRows()
{
    m_list.grid().removeRowsRenumbering(positionsOf(m_rows));
}

void RowSetCommand::insertRows()
{
    // The handles share their texts: the step keeps its own.
    m_list.grid().insertRowsRenumbering(m_rows);
}

void RowSetCommand::revert()
{
    if (m_kind == Remove)
        insertRows();
    else
        removeRows();
    m_list.grid().restoreRowNumbers(m_numbersBefore);
}

void RowSetCommand::apply()
{
    if (m_kind == Remove)
        removeRows();
    else
        insertRows();
}
