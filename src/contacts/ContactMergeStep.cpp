#include "contacts/ContactMergeStep.h"

#include "platform/grid/FlexGrid.h"

ContactMergeStep::ContactMergeStep(ContactList &list, const QString &text, std::shared_ptr<const MergedRows> rows)
    : ListStep(list, text)
    , m_rows(std::move(rows))
{
}

void ContactMergeStep::revert()
{
    m_rows->revert(m_list.grid());
}

void ContactMergeStep::apply()
{
    m_rows->apply(m_list.grid());
}
