#include "sync/model/UndoneSyncStep.h"

#include "sync/model/DavXml.h"
#include "sync/model/SyncState.h"

#include <QHash>

UndoneSyncStep::UndoneSyncStep(QString listFile, std::vector<SyncStepCard> cards)
    : m_listFile(std::move(listFile)), m_cards(std::move(cards))
{
}

bool UndoneSyncStep::undo(QString *error)
{
    return mark(true, error);
}

bool UndoneSyncStep::redo(QString *error)
{
    return mark(false, error);
}

bool UndoneSyncStep::mark(bool undone, QString *error)
{
    if (m_cards.empty())
        return true;
    SyncState state;
    if (!state.load(m_listFile, error))
        return false;
    if (state.entries.empty())
        return true; // never synced, or the state went: nothing to mark
    QHash<QString, size_t> byKey;
    for (size_t e = 0; e < state.entries.size(); ++e)
        byKey.insert(hrefKey(state.entries[e].href), e);
    if (undone)
        m_before.assign(m_cards.size(), std::nullopt);
    bool changed = false;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const auto it = byKey.constFind(hrefKey(m_cards[i].href));
        if (it == byKey.cend())
            continue;
        SyncEntry &entry = state.entries[*it];
        if (undone) {
            m_before[i] = Mark(entry.undone, entry.cellsBeforeStep);
            entry.undone = true;
            entry.cellsBeforeStep = m_cards[i].cellsBefore;
        } else if (i < m_before.size() && m_before[i]) {
            entry.undone = m_before[i]->first;
            entry.cellsBeforeStep = m_before[i]->second;
        } else {
            continue;
        }
        changed = true;
    }
    return !changed || state.save(m_listFile, error);
}
