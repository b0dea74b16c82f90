#pragma once

#include "contacts/model/MergedRows.h"
#include "editing/ListHistory.h"

#include <memory>

// Merges of duplicate contacts as one step of the list's history: undo puts
// every merged contact back as it was, in its place.
class ContactMergeStep : public ListStep
{
public:
    // The merge is made before the step is pushed (its first redo does
    // nothing); the rows are shared with the caller, which takes the merge
    // back when the push fails.
    ContactMergeStep(ContactList &list, const QString &text, std::shared_ptr<const MergedRows> rows);

    qsizetype heldBytes() const override { return m_rows ? m_rows->heldBytes() : 0; }

protected:
    void revert() override;
    void apply() override;
    void release() override { m_rows.reset(); }

private:
    std::shared_ptr<const MergedRows> m_rows;
};
