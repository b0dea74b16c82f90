#include "contacts/model/DuplicateFinder.h"

#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"
#include "platform/core/ParallelWork.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// One key of one contact, as the sort sees it: the key's hash (its kind
// mixed in), the row and which of the row's keys it is, so that the text can
// be made again for the few keys whose hashes meet.
struct KeyEntry
{
    quint64 hash;
    qint32 row;
    quint8 kind;  // DuplicateReason
    quint16 index; // among the row's keys of that kind
};

bool operator<(const KeyEntry &a, const KeyEntry &b)
{
    return a.hash != b.hash ? a.hash < b.hash : a.row < b.row;
}

quint64 hashOf(const QString &key, int kind)
{
    return quint64(qHash(QStringView(key), size_t(0x9E3779B97F4A7C15ull * unsigned(kind))));
}

constexpr int kPhoneFields[] = {ContactField::WorkPhone, ContactField::HomePhone, ContactField::Mobile};

// Rows joined by one relation, merged as links come in (union by size, paths
// halved on the way up).
class RowUnion
{
public:
    explicit RowUnion(int rows) : m_parent(size_t(rows)), m_size(size_t(rows), 1)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }
    // The root without shortening the path on the way: safe from several
    // threads while nothing joins.
    int root(int row) const
    {
        while (m_parent[size_t(row)] != row)
            row = m_parent[size_t(row)];
        return row;
    }
    int find(int row)
    {
        while (m_parent[size_t(row)] != row) {
            m_parent[size_t(row)] = m_parent[size_t(m_parent[size_t(row)])];
            row = m_parent[size_t(row)];
        }
        return row;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (m_size[size_t(a)] < m_size[size_t(b)])
            std::swap(a, b);
        m_parent[size_t(b)] = a;
        m_size[size_t(a)] += m_size[size_t(b)];
    }

private:
    std::vector<int> m_parent;
    std::vector<int> m_size;
};

// A key shared by several rows.
struct SharedKey
{
    int kind;
    QString text;
    int firstRow;
};

} // namespace

void appendEmailKeys(QStringView cell, std::vector<QString> &out)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        const bool end = i == cell.size();
        if (!end) {
            const QChar c = cell[i];
            if (!(c == u',' || c == u';' || c == u'，' || c == u'；' || c.isSpace()))
                continue;
        }
        const QStringView piece = cell.mid(start, i - start);
        if (piece.contains(u'@'))
            out.push_back(piece.toString().toCaseFolded());
        start = i + 1;
    }
}

QString DuplicateGroup::why(const std::function<QString(const QString &key)> &showPhone) const
{
    QStringList parts;
    for (const QString &phone : phones) {
        const QString shown = showPhone ? showPhone(phone) : QString();
        parts << u"电话相同（"_s + (!shown.isEmpty() ? shown : phone.startsWith(u'#') ? phone.mid(1) : phone) + u"）"_s;
    }
    for (const QString &email : emails)
        parts << u"E-mail相同（"_s + email + u"）"_s;
    for (const QString &name : names)
        parts << u"同名（"_s + name + u"）"_s;
    return parts.join(u"；"_s);
}

DuplicateFinder::DuplicateFinder(const PhoneNumbers &phones, const NameFold &names)
    : m_phones(phones)
    , m_names(names)
{
}

DuplicateFinder::Keys DuplicateFinder::keysOf(const PackedRow &row) const
{
    Keys keys;
    keysInto(row, keys);
    return keys;
}

void DuplicateFinder::keysInto(const PackedRow &row, Keys &keys, int kinds) const
{
    keys.phones.clear();
    keys.emails.clear();
    keys.name.clear();
    // The row's layout read once for all its cells.
    QStringView cells[ContactField::Count];
    row.cells(cells, ContactField::Count);
    if (kinds & DuplicateReason::Phone)
        for (int field : kPhoneFields)
            m_phones.appendKeys(cells[field], keys.phones);
    // A number in two fields of one contact is one key.
    if (keys.phones.size() > 1) {
        std::sort(keys.phones.begin(), keys.phones.end());
        keys.phones.erase(std::unique(keys.phones.begin(), keys.phones.end()), keys.phones.end());
    }
    if (kinds & DuplicateReason::Email)
        appendEmailKeys(cells[ContactField::Email], keys.emails);
    if (keys.emails.size() > 1) {
        std::sort(keys.emails.begin(), keys.emails.end());
        keys.emails.erase(std::unique(keys.emails.begin(), keys.emails.end()), keys.emails.end());
    }
    // Either field may hold the whole name ("张伟" | "") or its parts
    // ("张" | "伟"): the two folded together compare both ways.
    if (!(kinds & DuplicateReason::Name))
        return;
    keys.name = m_names.fold(cells[ContactField::FamilyName]);
    if (!cells[ContactField::GivenName].isEmpty())
        keys.name += m_names.fold(cells[ContactField::GivenName]);
}

namespace {

// The keys of rows that look alike, found again by their texts.
struct SliceFindings
{
    std::vector<std::pair<int, int>> links; // rows sharing a number or address
    std::vector<SharedKey> shared;
    std::vector<std::pair<QString, std::vector<int>>> sameNames;
};

// The keys of every chunk in one run, in the order of their hashes; the
// chunks' own lists are emptied.
std::vector<KeyEntry> sortedByHash(std::vector<std::vector<KeyEntry>> &perChunk)
{
    const std::size_t chunks = perChunk.size();
    std::size_t total = 0;
    for (const auto &entries : perChunk)
        total += entries.size();
    // The keys spread by the top bits of their hashes into buckets, each
    // then sorted on its own: one pass to count, one to place, and the
    // buckets on every core. Bucket by bucket the keys are then in the order
    // of their hashes, and equal hashes share a bucket.
    constexpr int kBucketBits = 10;
    constexpr std::size_t kBuckets = std::size_t(1) << kBucketBits;
    auto bucketOf = [](quint64 hash) { return std::size_t(hash >> (64 - kBucketBits)); };
    std::vector<std::size_t> counts(chunks * kBuckets, 0); // [chunk][bucket]
    forEachInParallel(qsizetype(chunks), [&](qsizetype c) {
        std::size_t *count = counts.data() + std::size_t(c) * kBuckets;
        for (const KeyEntry &e : perChunk[size_t(c)])
            ++count[bucketOf(e.hash)];
    });
    std::vector<std::size_t> placeAt(chunks * kBuckets); // where each chunk's keys of each bucket go
    std::vector<std::size_t> bucketStart(kBuckets + 1);
    std::size_t position = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        bucketStart[b] = position;
        for (std::size_t c = 0; c < chunks; ++c) {
            placeAt[c * kBuckets + b] = position;
            position += counts[c * kBuckets + b];
        }
    }
    bucketStart[kBuckets] = position;
    std::vector<KeyEntry> all(total);
    forEachInParallel(qsizetype(chunks), [&](qsizetype c) {
        std::size_t *next = placeAt.data() + std::size_t(c) * kBuckets;
        for (const KeyEntry &e : perChunk[size_t(c)])
            all[next[bucketOf(e.hash)]++] = e;
        std::vector<KeyEntry>().swap(perChunk[size_t(c)]);
    });
    // A short list is sorted on the calling thread: waking the workers
    // would cost more.
    const int sortSlices = total < 65536 ? 1 : threadsFor(total, 16384) * 4;
    forEachSlice(kBuckets, sortSlices, [&](int, std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b)
            std::sort(all.begin() + qsizetype(bucketStart[b]), all.begin() + qsizetype(bucketStart[b + 1]));
    });
    return all;
}

// Runs of equal hashes whose texts are equal: numbers and addresses shared,
// and same names. keyText(entry, keys) makes an entry's text again.
template<typename KeyText>
std::vector<SliceFindings> sharedKeys(const std::vector<KeyEntry> &all, KeyText keyText)
{
    // Rows whose keys' hashes meet: the texts decide, since two texts may
    // share a hash. Making the texts again is most of the work after the
    // sort, so the sorted keys are cut into slices at run boundaries and
    // looked at on every core; the links found are joined after.
    const int slices = threadsFor(all.size(), 65536) * 4;
    std::vector<std::size_t> sliceStart(size_t(slices) + 1, all.size());
    for (int s = 0; s < slices; ++s) {
        std::size_t at = all.size() * std::size_t(s) / std::size_t(slices);
        while (at > 0 && at < all.size() && all[at].hash == all[at - 1].hash)
            ++at;
        sliceStart[size_t(s)] = s == 0 ? 0 : std::max(at, sliceStart[size_t(s) - 1]);
    }
    std::vector<SliceFindings> findings(static_cast<size_t>(slices));
    forEachInParallel(slices, [&](qsizetype slice) {
        SliceFindings &found = findings[size_t(slice)];
        DuplicateFinder::Keys keys;
        const std::size_t sliceEnd = sliceStart[size_t(slice) + 1];
        for (std::size_t a = sliceStart[size_t(slice)]; a < sliceEnd;) {
            std::size_t b = a + 1;
            while (b < all.size() && all[b].hash == all[a].hash)
                ++b;
            // A name that many contacts have (张伟 is the commonest of all)
            // says nothing about any two of them: such names make no group,
            // and their texts are not made again.
            const bool tooCommonName = b - a > std::size_t(DuplicateFinder::kMaxSameName)
                    && std::all_of(all.begin() + qsizetype(a), all.begin() + qsizetype(b),
                                   [](const KeyEntry &e) { return e.kind == DuplicateReason::Name; });
            if (b - a >= 2 && !tooCommonName) {
                std::vector<std::pair<QString, const KeyEntry *>> texts;
                texts.reserve(b - a);
                for (std::size_t i = a; i < b; ++i)
                    texts.emplace_back(keyText(all[i], keys), &all[i]);
                std::stable_sort(texts.begin(), texts.end(), [](const auto &x, const auto &y) {
                    return x.second->kind != y.second->kind ? x.second->kind < y.second->kind : x.first < y.first;
                });
                for (std::size_t i = 0; i < texts.size();) {
                    std::size_t j = i + 1;
                    while (j < texts.size() && texts[j].first == texts[i].first
                           && texts[j].second->kind == texts[i].second->kind)
                        ++j;
                    const int first = texts[i].second->row;
                    const int kind = texts[i].second->kind;
                    if (j - i >= 2 && kind == DuplicateReason::Name) {
                        if (j - i <= std::size_t(DuplicateFinder::kMaxSameName)) {
                            std::vector<int> named;
                            for (std::size_t k = i; k < j; ++k)
                                named.push_back(texts[k].second->row);
                            found.sameNames.emplace_back(texts[i].first, std::move(named));
                        }
                    } else if (j - i >= 2) {
                        for (std::size_t k = i + 1; k < j; ++k)
                            found.links.emplace_back(first, texts[k].second->row);
                        found.shared.push_back({kind, texts[i].first, first});
                    }
                    i = j;
                }
            }
            a = b;
        }
    });

    return findings;
}

// The groups: rows joined by shared numbers and addresses, followed
// transitively, then the 同名 groups, all in the order of their first rows.
std::vector<DuplicateGroup> groupsOf(std::vector<SliceFindings> &findings, std::size_t count)
{
    RowUnion joined{int(count)};
    std::vector<SharedKey> shared;
    std::vector<std::pair<QString, std::vector<int>>> sameNames;
    std::vector<bool> linked(count, false);
    for (SliceFindings &found : findings) {
        for (const auto &[a, b] : found.links) {
            joined.join(a, b);
            linked[size_t(a)] = true;
            linked[size_t(b)] = true;
        }
        std::move(found.shared.begin(), found.shared.end(), std::back_inserter(shared));
        std::move(found.sameNames.begin(), found.sameNames.end(), std::back_inserter(sameNames));
    }
    findings.clear();

    // The groups from the union: numbered in the order of their first rows,
    // then their rows and shared keys sorted out by counting, and each group
    // made on some core. The union no longer changes, so its roots can be
    // looked up from every thread.
    std::vector<int> linkedRows;
    for (std::size_t row = 0; row < count; ++row)
        if (linked[row])
            linkedRows.push_back(int(row));
    std::vector<int> groupOfLinked(linkedRows.size());
    forEachSlice(linkedRows.size(), threadsFor(linkedRows.size(), 16384), [&](int, std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i)
            groupOfLinked[i] = joined.root(linkedRows[i]);
    });
    std::vector<int> groupOfRoot(count, -1); // the group of each root row, -1 for none
    int groupCount = 0;
    for (int &g : groupOfLinked) {
        int &group = groupOfRoot[size_t(g)];
        if (group < 0)
            group = groupCount++;
        g = group;
    }
    std::vector<int> rowsAt(size_t(groupCount) + 1, 0);
    for (int g : groupOfLinked)
        ++rowsAt[size_t(g) + 1];
    std::partial_sum(rowsAt.begin(), rowsAt.end(), rowsAt.begin());
    std::vector<int> groupRows(linkedRows.size());
    {
        std::vector<int> next(rowsAt.begin(), rowsAt.end() - 1);
        for (std::size_t i = 0; i < linkedRows.size(); ++i)
            groupRows[size_t(next[size_t(groupOfLinked[i])]++)] = linkedRows[i]; // ascending within a group
    }
    std::vector<int> groupOfShared(shared.size());
    forEachSlice(shared.size(), threadsFor(shared.size(), 16384), [&](int, std::size_t b, std::size_t e) {
        for (std::size_t k = b; k < e; ++k)
            groupOfShared[k] = groupOfRoot[size_t(joined.root(shared[k].firstRow))];
    });
    std::vector<int> sharedAt(size_t(groupCount) + 1, 0);
    for (int g : groupOfShared)
        ++sharedAt[size_t(g) + 1];
    std::partial_sum(sharedAt.begin(), sharedAt.end(), sharedAt.begin());
    std::vector<int> sharedOrder(shared.size());
    {
        std::vector<int> next(sharedAt.begin(), sharedAt.end() - 1);
        for (std::size_t k = 0; k < shared.size(); ++k)
            sharedOrder[size_t(next[size_t(groupOfShared[k])]++)] = int(k);
    }
    std::vector<DuplicateGroup> groups(static_cast<size_t>(groupCount));
    groups.reserve(size_t(groupCount) + sameNames.size());
    forEachSlice(size_t(groupCount), threadsFor(size_t(groupCount), 4096), [&](int, std::size_t b, std::size_t e) {
        for (std::size_t g = b; g < e; ++g) {
            DuplicateGroup &group = groups[g];
            group.rows.assign(groupRows.begin() + rowsAt[g], groupRows.begin() + rowsAt[g + 1]);
            for (int at = sharedAt[g]; at < sharedAt[g + 1]; ++at) {
                SharedKey &key = shared[size_t(sharedOrder[size_t(at)])];
                group.reasons |= key.kind;
                (key.kind == DuplicateReason::Phone ? group.phones : group.emails).append(std::move(key.text));
            }
            if (group.phones.size() > 1)
                group.phones.sort();
            if (group.emails.size() > 1)
                group.emails.sort();
        }
    });
    // A same name: a group of its own unless its contacts are one group
    // already.
    const std::size_t strongGroups = groups.size();
    for (auto &[name, named] : sameNames) {
        std::sort(named.begin(), named.end());
        QHash<int, int> perRoot;
        for (int row : named)
            ++perRoot[joined.find(row)];
        // A group whose every contact has the name names it as a reason.
        for (auto it = perRoot.cbegin(); it != perRoot.cend(); ++it) {
            const int g = groupOfRoot[size_t(it.key())];
            if (g >= 0 && int(groups[size_t(g)].rows.size()) == it.value()) {
                groups[size_t(g)].reasons |= DuplicateReason::Name;
                groups[size_t(g)].names.append(name);
            }
        }
        if (perRoot.size() == 1)
            continue;
        DuplicateGroup group;
        group.rows = std::move(named);
        group.reasons = DuplicateReason::Name;
        group.names.append(name);
        group.joinedByNameOnly = true;
        groups.push_back(std::move(group));
    }
    // The groups of numbers and addresses came in the order of their first
    // rows; the 同名 groups go in among them.
    auto byFirstRow = [](const DuplicateGroup &x, const DuplicateGroup &y) { return x.rows.front() < y.rows.front(); };
    std::sort(groups.begin() + qsizetype(strongGroups), groups.end(), byFirstRow);
    std::inplace_merge(groups.begin(), groups.begin() + qsizetype(strongGroups), groups.end(), byFirstRow);
    return groups;
}

} // namespace

std::vector<DuplicateGroup> DuplicateFinder::find(std::span<const PackedRow> rows) const
{
    const std::size_t count = rows.size();
    constexpr std::size_t kChunk = 16384;
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    std::vector<std::vector<KeyEntry>> perChunk(chunks);
    // The progress shown: making the keys half of the bar, the sort and the
    // look at the runs the rest.
    std::optional<ProgressPart> keysPart(std::in_place, 0, 50);
    forEachChunk(count, kChunk, [&](qsizetype chunk, std::size_t begin, std::size_t end) {
        std::vector<KeyEntry> &entries = perChunk[size_t(chunk)];
        entries.reserve((end - begin) * 4);
        Keys keys; // its vectors are reused from row to row
        for (std::size_t r = begin; r < end; ++r) {
            keysInto(rows[r], keys);
            const qint32 row = qint32(r);
            for (std::size_t i = 0; i < keys.phones.size(); ++i)
                entries.push_back({hashOf(keys.phones[i], DuplicateReason::Phone), row,
                                   DuplicateReason::Phone, quint16(i)});
            for (std::size_t i = 0; i < keys.emails.size(); ++i)
                entries.push_back({hashOf(keys.emails[i], DuplicateReason::Email), row,
                                   DuplicateReason::Email, quint16(i)});
            if (!keys.name.isEmpty())
                entries.push_back({hashOf(keys.name, DuplicateReason::Name), row, DuplicateReason::Name, 0});
        }
    });
    keysPart.reset();
    std::vector<KeyEntry> all = sortedByHash(perChunk);
    reportProgress(70, 100);

    // Only the kind of key asked for is made again.
    auto keyText = [this, &rows](const KeyEntry &e, Keys &keys) {
        keysInto(rows[size_t(e.row)], keys, e.kind);
        if (e.kind == DuplicateReason::Phone)
            return keys.phones[e.index];
        if (e.kind == DuplicateReason::Email)
            return keys.emails[e.index];
        return keys.name;
    };
    std::vector<SliceFindings> findings = sharedKeys(all, keyText);
    all = {};
    reportProgress(90, 100);
    return groupsOf(findings, rows.size());
}

int DuplicateFinder::countJoiningEarlierRows(const std::vector<DuplicateGroup> &groups, int firstNew)
{
    // A row in two groups counts once.
    std::vector<int> rows;
    for (const DuplicateGroup &group : groups)
        if (group.rows.front() < firstNew)
            for (int row : group.rows)
                if (row >= firstNew)
                    rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return int(std::unique(rows.begin(), rows.end()) - rows.begin());
}

void DuplicateFinder::removeRows(std::vector<DuplicateGroup> &groups, const std::vector<int> &removed)
{
    if (removed.empty())
        return;
    for (DuplicateGroup &group : groups) {
        std::vector<int> kept;
        kept.reserve(group.rows.size());
        for (int row : group.rows) {
            const auto at = std::lower_bound(removed.begin(), removed.end(), row);
            if (at != removed.end() && *at == row)
                continue;
            kept.push_back(row - int(at - removed.begin()));
        }
        group.rows = std::move(kept);
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const DuplicateGroup &g) { return g.rows.size() < 2; }),
                 groups.end());
}
