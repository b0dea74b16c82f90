#include "sync/model/SyncPlan.h"

#include "sync/model/DavXml.h"
#include "sync/model/RowMatching.h"

#include <QHash>

namespace {

// `card` with the columns that differ between `before` and `after` written
// into it; everything else on it as the server had it.
QByteArray edited(const QByteArray &card, const ContactCells &before, const ContactCells &after, const QString &uid)
{
    CardProperties properties;
    if (!CardProperties::parse(card, properties))
        return newCard(uid, after).toBytes();
    writeCells(properties, before, after);
    return properties.toBytes();
}

QString uidOf(const QByteArray &card)
{
    CardProperties properties;
    return CardProperties::parse(card, properties) ? properties.uid() : QString();
}

class Planner
{
public:
    Planner(const SyncPlanInput &in, const std::vector<SyncConflict> *answers)
        : m_in(in), m_rows(*in.rows), m_entries(*in.entries), m_server(*in.server), m_answers(answers)
    {
    }

    SyncPlan run()
    {
        const RowMatching match = matchRows(m_rows, m_entries);
        QHash<QString, int> serverByKey;
        for (int s = 0; s < int(m_server.changed.size()); ++s)
            serverByKey.insert(hrefKey(m_server.changed[s].href), s);
        QSet<QString> known;
        for (int e = 0; e < int(m_entries.size()); ++e) {
            const QString key = hrefKey(m_entries[e].href);
            known.insert(key);
            const int s = serverByKey.value(key, -1);
            const bool serverChanged = s >= 0 && m_server.changed[s].etag != m_entries[e].etag;
            // A card gone from the server before an undo put its row back is
            // gone still, unless a card stands at its place again.
            const bool removed = m_server.removed.contains(key) || (m_entries[e].goneFromServer && !serverChanged);
            entry(e, match.rowOfEntry[e], serverChanged ? s : -1, removed);
        }
        // New cards, and new rows that are the same contact as one of them.
        QHash<QByteArray, std::vector<int>> newCardsByHash;
        std::vector<int> newCards;
        for (int s = 0; s < int(m_server.changed.size()); ++s)
            if (!known.contains(hrefKey(m_server.changed[s].href))) {
                newCards.push_back(s);
                newCardsByHash[cellsHash(m_server.changed[s].cells)].push_back(s);
            }
        QSet<int> pairedCards;
        for (int r = 0; r < int(m_rows.size()); ++r) {
            if (match.entryOfRow[r] >= 0 || cellsAreEmpty(m_rows[r]))
                continue;
            auto it = newCardsByHash.find(cellsHash(m_rows[r]));
            if (it != newCardsByHash.end() && !it->empty()) {
                const int s = it->front();
                it->erase(it->begin());
                pairedCards.insert(s);
                PlannedContact c = fromServer(s);
                c.row = r;
                add(c);
            } else {
                add(createFromRow(r));
            }
        }
        for (int s : newCards)
            if (!pairedCards.contains(s)) {
                PlannedContact c = fromServer(s);
                c.local = PlannedContact::AddRow;
                add(c);
            }
        return std::move(m_plan);
    }

private:
    void add(const PlannedContact &c)
    {
        if (c.local == PlannedContact::RemoveRow)
            ++m_plan.localRemovals;
        if (c.remote == PlannedContact::DeleteCard)
            ++m_plan.remoteRemovals;
        m_plan.contacts.push_back(c);
    }

    PlannedContact kept(int e, int row)
    {
        const SyncEntry &entry = m_entries[e];
        PlannedContact c;
        c.row = row;
        c.cells = entry.cells;
        c.href = entry.href;
        c.etag = entry.etag;
        c.uid = entry.uid;
        c.card = entry.card;
        c.entry = e;
        return c;
    }

    PlannedContact fromServer(int s, int e = -1)
    {
        const ServerCard &card = m_server.changed[s];
        PlannedContact c;
        c.cells = card.cells;
        c.href = card.href;
        c.etag = card.etag;
        c.card = card.data;
        c.uid = uidOf(card.data);
        c.entry = e;
        return c;
    }

    PlannedContact createFromRow(int r)
    {
        PlannedContact c;
        c.remote = PlannedContact::Put;
        c.row = r;
        c.cells = m_rows[r];
        c.uid = m_in.newUid();
        c.href = m_in.newHref(c.uid);
        c.card = newCard(c.uid, c.cells).toBytes();
        return c;
    }

    // The answer to the next conflict, Ask without answers.
    SyncChoice ask(SyncConflict conflict)
    {
        const size_t index = m_plan.conflicts.size();
        if (m_answers && index < m_answers->size())
            conflict.choice = (*m_answers)[index].choice;
        m_plan.conflicts.push_back(conflict);
        return conflict.choice;
    }

    void entry(int e, int row, int s, bool removed)
    {
        const SyncEntry &entry = m_entries[e];
        const bool here = row >= 0;
        // A row an undone sync step gave its old cells back was not edited here.
        const bool asBeforeUndoneStep = here && entry.undone && !entry.cellsBeforeStep.isEmpty()
            && cellsHash(m_rows[row]) == entry.cellsBeforeStep;
        const bool changedHere = here && m_rows[row] != entry.cells && !asBeforeUndoneStep;
        if (!here && entry.undone && !removed) {
            // Undo took back the step that brought the card into the list,
            // not a wish to delete it: it comes back from the server.
            PlannedContact c = s >= 0 ? fromServer(s, e) : kept(e, -1);
            c.local = PlannedContact::AddRow;
            add(c);
            return;
        }
        if (!here) {
            if (removed) {
                PlannedContact c = kept(e, -1);
                c.forget = true;
                add(c);
            } else if (s >= 0) {
                const SyncChoice choice = ask({SyncConflict::DeletedHere, {}, m_server.changed[s].cells});
                PlannedContact c = fromServer(s, e);
                if (choice == SyncChoice::KeepServer || choice == SyncChoice::KeepBoth) {
                    c.local = PlannedContact::AddRow;
                } else if (choice == SyncChoice::Delete || choice == SyncChoice::KeepLocal) {
                    c.remote = PlannedContact::DeleteCard;
                    c.forget = true;
                } else {
                    c = kept(e, -1); // unanswered: the state stays, the next sync asks again
                    c.forget = false;
                    c.local = PlannedContact::NoChange;
                }
                add(c);
            } else {
                PlannedContact c = kept(e, -1);
                c.remote = PlannedContact::DeleteCard;
                c.forget = true;
                add(c);
            }
            return;
        }
        if (removed) {
            if (!changedHere) {
                PlannedContact c = kept(e, row);
                c.local = PlannedContact::RemoveRow;
                c.forget = true;
                add(c);
                return;
            }
            const SyncChoice choice = ask({SyncConflict::DeletedOnServer, m_rows[row], {}});
            PlannedContact c = kept(e, row);
            if (choice == SyncChoice::KeepLocal || choice == SyncChoice::KeepBoth) {
                // The card comes back, under its own name, with what the row holds now.
                c.remote = PlannedContact::Put;
                c.card = edited(entry.card, entry.cells, m_rows[row], entry.uid);
                c.cells = m_rows[row];
                c.etag.clear();
            } else if (choice == SyncChoice::Delete || choice == SyncChoice::KeepServer) {
                c.local = PlannedContact::RemoveRow;
                c.forget = true;
            }
            add(c);
            return;
        }
        if (s >= 0) {
            const ServerCard &card = m_server.changed[s];
            if (!changedHere || card.cells == m_rows[row]) {
                PlannedContact c = fromServer(s, e);
                c.row = row;
                if (card.cells != m_rows[row])
                    c.local = PlannedContact::SetRow;
                add(c);
                return;
            }
            if (card.cells == entry.cells) {
                // The server changed only what the list has no column for
                // (a photo, a group): the edit goes onto its new card.
                PlannedContact c = fromServer(s, e);
                c.row = row;
                c.remote = PlannedContact::Put;
                c.card = edited(card.data, card.cells, m_rows[row], c.uid);
                c.cells = m_rows[row];
                add(c);
                return;
            }
            const SyncChoice choice = ask({SyncConflict::BothChanged, m_rows[row], card.cells});
            if (choice == SyncChoice::KeepLocal) {
                PlannedContact c = fromServer(s, e);
                c.row = row;
                c.remote = PlannedContact::Put;
                c.card = edited(card.data, card.cells, m_rows[row], c.uid);
                c.cells = m_rows[row];
                add(c);
            } else if (choice == SyncChoice::KeepServer) {
                PlannedContact c = fromServer(s, e);
                c.row = row;
                c.local = PlannedContact::SetRow;
                add(c);
            } else if (choice == SyncChoice::KeepBoth) {
                PlannedContact server = fromServer(s, e);
                server.local = PlannedContact::AddRow;
                add(server);
                add(createFromRow(row));
            } else {
                add(kept(e, row));
            }
            return;
        }
        PlannedContact c = kept(e, row);
        if (changedHere) {
            c.remote = PlannedContact::Put;
            c.card = edited(entry.card, entry.cells, m_rows[row], entry.uid);
            c.cells = m_rows[row];
        } else if (m_rows[row] != entry.cells) {
            c.local = PlannedContact::SetRow; // the card's cells back, as the undone step had set them
        }
        add(c);
    }

    const SyncPlanInput &m_in;
    const std::vector<ContactCells> &m_rows;
    const std::vector<SyncEntry> &m_entries;
    const ServerChanges &m_server;
    const std::vector<SyncConflict> *m_answers;
    SyncPlan m_plan;
};

} // namespace

bool SyncPlan::answered() const
{
    for (const SyncConflict &c : conflicts)
        if (c.choice == SyncChoice::Ask)
            return false;
    return true;
}

SyncPlan makeSyncPlan(const SyncPlanInput &input, const std::vector<SyncConflict> *answers)
{
    return Planner(input, answers).run();
}
