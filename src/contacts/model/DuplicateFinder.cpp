#include "contacts/model/DuplicateFinder.h"

#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"
#include "platform/core/ParallelWork.h"

#include <QHash>

#include <algorithm>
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

QString DuplicateGroup::why() const
{
    QStringList parts;
    for (const QString &phone : phones)
        parts << u"电话相同（"_s + (phone.startsWith(u'#') ? phone.mid(1) : phone) + u"）"_s;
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
    for (int field : kPhoneFields)
        m_phones.appendKeys(row.cell(field), keys.phones);
    // A number in two fields of one contact is one key.
    std::sort(keys.phones.begin(), keys.phones.end());
    keys.phones.erase(std::unique(keys.phones.begin(), keys.phones.end()), keys.phones.end());
    appendEmailKeys(row.cell(ContactField::Email), keys.emails);
    std::sort(keys.emails.begin(), keys.emails.end());
    keys.emails.erase(std::unique(keys.emails.begin(), keys.emails.end()), keys.emails.end());
    // Either field may hold the whole name ("张伟" | "") or its parts
    // ("张" | "伟"): the two folded together compare both ways.
    keys.name = m_names.fold(row.cell(ContactField::FamilyName)) + m_names.fold(row.cell(ContactField::GivenName));
    return keys;
}

std::vector<DuplicateGroup> DuplicateFinder::find(std::span<const PackedRow> rows) const
{
    const std::size_t count = rows.size();
    constexpr std::size_t kChunk = 16384;
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    std::vector<std::vector<KeyEntry>> perChunk(chunks);
    forEachChunk(count, kChunk, [&](qsizetype chunk, std::size_t begin, std::size_t end) {
        std::vector<KeyEntry> &entries = perChunk[size_t(chunk)];
        entries.reserve((end - begin) * 4);
        for (std::size_t r = begin; r < end; ++r) {
            const Keys keys = keysOf(rows[r]);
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
    std::size_t total = 0;
    for (const auto &entries : perChunk)
        total += entries.size();
    std::vector<KeyEntry> all;
    all.reserve(total);
    for (auto &entries : perChunk) {
        all.insert(all.end(), entries.begin(), entries.end());
        std::vector<KeyEntry>().swap(entries);
    }
    parallelSort(all, std::less<KeyEntry>(), threadsFor(all.size()));

    // Rows whose keys' hashes meet: the texts decide, since two texts may
    // share a hash.
    RowUnion any{int(count)};
    RowUnion byNumberOrAddress{int(count)};
    std::vector<SharedKey> shared;
    std::vector<int> linkedRows;
    auto keyText = [this, &rows](const KeyEntry &e) {
        const Keys keys = keysOf(rows[size_t(e.row)]);
        if (e.kind == DuplicateReason::Phone)
            return keys.phones[e.index];
        if (e.kind == DuplicateReason::Email)
            return keys.emails[e.index];
        return keys.name;
    };
    for (std::size_t a = 0; a < all.size();) {
        std::size_t b = a + 1;
        while (b < all.size() && all[b].hash == all[a].hash)
            ++b;
        if (b - a >= 2) {
            std::vector<std::pair<QString, const KeyEntry *>> texts;
            texts.reserve(b - a);
            for (std::size_t i = a; i < b; ++i)
                texts.emplace_back(keyText(all[i]), &all[i]);
            std::stable_sort(texts.begin(), texts.end(),
                             [](const auto &x, const auto &y) {
                                 return x.second->kind != y.second->kind ? x.second->kind < y.second->kind
                                                                         : x.first < y.first;
                             });
            for (std::size_t i = 0; i < texts.size();) {
                std::size_t j = i + 1;
                while (j < texts.size() && texts[j].first == texts[i].first
                       && texts[j].second->kind == texts[i].second->kind)
                    ++j;
                const int first = texts[i].second->row;
                const int kind = texts[i].second->kind;
                if (j - i >= 2) {
                    for (std::size_t k = i + 1; k < j; ++k) {
                        const int row = texts[k].second->row;
                        any.join(first, row);
                        if (kind != DuplicateReason::Name)
                            byNumberOrAddress.join(first, row);
                        linkedRows.push_back(row);
                    }
                    linkedRows.push_back(first);
                    shared.push_back({kind, texts[i].first, first});
                }
                i = j;
            }
        }
        a = b;
    }

    std::sort(linkedRows.begin(), linkedRows.end());
    linkedRows.erase(std::unique(linkedRows.begin(), linkedRows.end()), linkedRows.end());
    QHash<int, qsizetype> groupOfRoot;
    std::vector<DuplicateGroup> groups;
    for (int row : linkedRows) {
        const int root = any.find(row);
        auto it = groupOfRoot.find(root);
        if (it == groupOfRoot.end()) {
            it = groupOfRoot.insert(root, qsizetype(groups.size()));
            groups.emplace_back();
        }
        groups[size_t(*it)].rows.push_back(row); // ascending: linkedRows is sorted
    }
    for (const SharedKey &key : shared) {
        DuplicateGroup &group = groups[size_t(groupOfRoot.value(any.find(key.firstRow)))];
        group.reasons |= key.kind;
        (key.kind == DuplicateReason::Phone   ? group.phones
         : key.kind == DuplicateReason::Email ? group.emails
                                              : group.names)
                .append(key.text);
    }
    for (DuplicateGroup &group : groups) {
        const int root = byNumberOrAddress.find(group.rows.front());
        group.joinedByNameOnly = std::any_of(group.rows.begin(), group.rows.end(),
                                             [&](int row) { return byNumberOrAddress.find(row) != root; });
        group.phones.sort();
        group.emails.sort();
        group.names.sort();
    }
    // Groups were made in the order of their smallest row already.
    return groups;
}

int DuplicateFinder::countJoiningEarlierRows(const std::vector<DuplicateGroup> &groups, int firstNew)
{
    int n = 0;
    for (const DuplicateGroup &group : groups)
        if (group.rows.front() < firstNew)
            n += int(std::count_if(group.rows.begin(), group.rows.end(), [firstNew](int row) { return row >= firstNew; }));
    return n;
}
