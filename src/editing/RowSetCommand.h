#pragma once

#include "editing/ListHistory.h"

#include <utility>
#include <vector>

// Contacts taken out of the list or put into it as one step of the history:
// deleting the cursor row or every selected one, inserting a contact. The
// step keeps the rows' handles and, when a sort had moved the numbers, the
// numbers as they read before; after the change the number column reads the
// positions 1..n again, and taking the step back restores the old numbers.
class RowSetCommand : public ListStep
{
public:
    enum Kind { Remove, Insert };

    // Makes the change and returns the step for it. `rows` ascending: for
    // Remove the rows to take out (their bodies are read here), for Insert
    // the positions the new bodies take. Throws ProgramError for impossible
    // rows, with the list unchanged.
    static std::unique_ptr<RowSetCommand> make(ContactList &list, const QString &text, Kind kind,
                                               std::vector<std::pair<int, PackedRow>> rows);

protected:
    void revert() override;
    void apply() override;

private:
    RowSetCommand(ContactList &list, const QString &text, Kind kind, std::vector<std::pair<int, PackedRow>> rows,
                  std::vector<std::pair<int, QString>> numbersBefore);
    void removeRows();
    void insertRows();

    Kind m_kind;
    std::vector<std::pair<int, PackedRow>> m_rows;
    std::vector<std::pair<int, QString>> m_numbersBefore;
};
