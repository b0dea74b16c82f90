#include "sync/model/UndoneSyncStep.h"

#include "sync/model/DavXml.h"
#include "sync/model/SyncState.h"

#include <QHash>
#include <QSet>

UndoneSyncStep::UndoneSyncStep(QString listFile, std::vector<SyncStepCard> cards, std::vector<SyncEntry> removed)
    : m_listFile(std::move(listFile)), m_cards(std::move(cards)), m_removed(std::move(removed))
{
    for (SyncEntry &entry : m_removed) {
        entry.etag.clear(); // the card is no more
        entry.hash = cellsHash(entry.cells);
        entry.undone = true;
        entry.cellsBeforeStep.clear();
        entry.goneFromServer = true;
    }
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
    if (m_cards.empty() && m_removed.empty())
        return true;
    SyncState state;
    if (!state.load(m_listFile, error))
        return false;
    if (!state.lastSync.isValid())
        return true; // never synced, or the state went: nothing to mark
    // Both, whatever the first says.
    const bool rowsChanged = undone ? keepRemovedRows(state) : dropRemovedRows(state);
    const bool cardsChanged = markCards(state, undone);
    return !(rowsChanged || cardsChanged) || state.save(m_listFile, error);
}

bool UndoneSyncStep::keepRemovedRows(SyncState &state)
{
    QSet<QString> known;
    for (const SyncEntry &entry : state.entries)
        known.insert(hrefKey(entry.href));
    m_restoredKeys.clear();
    for (const SyncEntry &entry : m_removed) {
        const QString key = hrefKey(entry.href);
        if (entry.href.isEmpty() || known.contains(key))
            continue;
        state.entries.push_back(entry);
        m_restoredKeys.push_back(key);
    }
    return !m_restoredKeys.empty();
}

bool UndoneSyncStep::dropRemovedRows(SyncState &state)
{
    if (m_restoredKeys.empty())
        return false;
    const QSet<QString> restored(m_restoredKeys.begin(), m_restoredKeys.end());
    std::erase_if(state.entries, [&](const SyncEntry &entry) {
        return entry.goneFromServer && restored.contains(hrefKey(entry.href));
    });
    m_restoredKeys.clear();
    return true;
}

bool UndoneSyncStep::markCards(SyncState &state, bool undone)
{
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
    return changed;
}
