#include "sync/model/RowMatching.h"

#include <QHash>

#include <algorithm>
#include <deque>

namespace {

constexpr qint64 kMostPairsCompared = 4'000'000;

QString nameKey(const ContactCells &cells)
{
    if (cells[ContactField::FamilyName].isEmpty() && cells[ContactField::GivenName].isEmpty())
        return {};
    return cells[ContactField::FamilyName] + QChar(0x1F) + cells[ContactField::GivenName];
}

// How many filled cells two contacts share, or -1 when too few for them to
// be one contact.
int likeness(const ContactCells &a, const ContactCells &b)
{
    int same = 0;
    int filled = 0;
    for (int i = 0; i < ContactField::Count; ++i) {
        if (a[i].isEmpty() && b[i].isEmpty())
            continue;
        ++filled;
        if (a[i] == b[i])
            ++same;
    }
    return same >= 2 && same * 2 >= filled ? same : -1;
}

} // namespace

RowMatching matchRows(const std::vector<ContactCells> &rows, const std::vector<SyncEntry> &entries)
{
    RowMatching m;
    m.entryOfRow.assign(rows.size(), -1);
    m.rowOfEntry.assign(entries.size(), -1);

    // 1. Unchanged rows.
    QHash<QByteArray, std::deque<int>> byHash;
    for (int e = 0; e < int(entries.size()); ++e)
        byHash[entries[e].hash].push_back(e);
    std::vector<int> openRows;
    for (int r = 0; r < int(rows.size()); ++r) {
        if (cellsAreEmpty(rows[r]))
            continue;
        auto it = byHash.find(cellsHash(rows[r]));
        if (it != byHash.end() && !it->empty()) {
            const int e = it->front();
            it->pop_front();
            m.entryOfRow[r] = e;
            m.rowOfEntry[e] = r;
        } else {
            openRows.push_back(r);
        }
    }
    // Rows an undone sync step gave their cells back.
    QHash<QByteArray, std::deque<int>> byHashBeforeStep;
    for (int e = 0; e < int(entries.size()); ++e)
        if (m.rowOfEntry[e] < 0 && entries[e].undone && !entries[e].cellsBeforeStep.isEmpty())
            byHashBeforeStep[entries[e].cellsBeforeStep].push_back(e);
    if (!byHashBeforeStep.isEmpty()) {
        std::erase_if(openRows, [&](int r) {
            auto it = byHashBeforeStep.find(cellsHash(rows[r]));
            if (it == byHashBeforeStep.end() || it->empty())
                return false;
            const int e = it->front();
            it->pop_front();
            m.entryOfRow[r] = e;
            m.rowOfEntry[e] = r;
            return true;
        });
    }
    // A card whose row an undone sync step took out has no row to be
    // edited into: only its own cells (a redo) bring it back.
    std::vector<int> openEntries;
    for (int e = 0; e < int(entries.size()); ++e)
        if (m.rowOfEntry[e] < 0
            && !(entries[e].undone && entries[e].cellsBeforeStep.isEmpty() && !entries[e].goneFromServer))
            openEntries.push_back(e);
    if (openRows.empty() || openEntries.empty())
        return m;

    // 2. The same name on exactly one row and one entry.
    QHash<QString, int> rowsByName;    // name -> row, or -1 when several rows have it
    QHash<QString, int> entriesByName; // likewise
    for (int r : openRows) {
        const QString key = nameKey(rows[r]);
        if (!key.isEmpty())
            rowsByName[key] = rowsByName.contains(key) ? -1 : r;
    }
    for (int e : openEntries) {
        const QString key = nameKey(entries[e].cells);
        if (!key.isEmpty())
            entriesByName[key] = entriesByName.contains(key) ? -1 : e;
    }
    for (auto it = rowsByName.cbegin(); it != rowsByName.cend(); ++it) {
        const int r = it.value();
        const int e = entriesByName.value(it.key(), -1);
        if (r >= 0 && e >= 0) {
            m.entryOfRow[r] = e;
            m.rowOfEntry[e] = r;
        }
    }
    std::erase_if(openRows, [&](int r) { return m.entryOfRow[r] >= 0; });
    std::erase_if(openEntries, [&](int e) { return m.rowOfEntry[e] >= 0; });

    // 3. The closest remaining pairs.
    if (openRows.empty() || openEntries.empty() || qint64(openRows.size()) * qint64(openEntries.size()) > kMostPairsCompared)
        return m;
    struct Pair
    {
        int same;
        int row;
        int entry;
    };
    std::vector<Pair> pairs;
    for (int r : openRows)
        for (int e : openEntries)
            if (const int same = likeness(rows[r], entries[e].cells); same >= 0)
                pairs.push_back({same, r, e});
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.same > b.same; });
    for (const Pair &p : pairs) {
        if (m.entryOfRow[p.row] >= 0 || m.rowOfEntry[p.entry] >= 0)
            continue;
        m.entryOfRow[p.row] = p.entry;
        m.rowOfEntry[p.entry] = p.row;
    }
    return m;
}
