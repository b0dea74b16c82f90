#include "platform/grid/model/GridSort.h"

#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One key column, read once: each cell a number or the rank of its text in
// collation order, so that the sort itself compares plain values. Each
// distinct text gets one collation key (contact lists repeat names, cities
// and categories a lot), and the keys are compared only to rank the
// distinct texts.
class SortKeyColumn
{
public:
    SortKeyColumn(const RowStore &cells, int firstRow, int lastRow, int col,
                  const QCollator &collator)
    {
        const size_t count = size_t(lastRow - firstRow + 1);
        m_entries.resize(count);
        QHash<QStringView, int> slotOfText;
        std::vector<QStringView> distinct;
        for (size_t i = 0; i < count; ++i) {
            const QStringView cell = cells.cell(firstRow + int(i), col);
            Entry &entry = m_entries[i];
            if (readsAsSortNumber(cell, &entry.number))
                continue;
            auto slot = slotOfText.constFind(cell);
            if (slot == slotOfText.constEnd()) {
                slot = slotOfText.insert(cell, int(distinct.size()));
                distinct.push_back(cell);
            }
            entry.rank = *slot;
        }
        const std::vector<int> ranks = collationRanks(distinct, collator);
        for (Entry &entry : m_entries) {
            if (entry.rank >= 0)
                entry.rank = ranks[size_t(entry.rank)];
        }
    }

    int compare(int a, int b) const
    {
        const Entry &x = m_entries[size_t(a)];
        const Entry &y = m_entries[size_t(b)];
        if (x.rank < 0 && y.rank < 0)
            return x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
        if (x.rank < 0)
            return -1;
        if (y.rank < 0)
            return 1;
        return x.rank < y.rank ? -1 : (x.rank > y.rank ? 1 : 0);
    }

private:
    struct Entry
    {
        double number = 0;
        int rank = -1; // -1: the cell reads as a number
    };

    // The rank of each text in collation order; texts that collate equal
    // (differing in case only) share a rank.
    static std::vector<int> collationRanks(const std::vector<QStringView> &texts,
                                           const QCollator &collator)
    {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (QStringView text : texts)
            keys.push_back(collator.sortKey(text.toString()));
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        std::vector<int> ranks(texts.size());
        int rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
                ++rank;
            ranks[size_t(order[i])] = rank;
        }
        return ranks;
    }

    std::vector<Entry> m_entries;
};

} // namespace

bool readsAsSortNumber(QStringView text, double *value)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    double whole = 0;
    while (i < n && isDigit(t[i]))
        whole = whole * 10 + (t[i++].unicode() - u'0');
    if (i == digitsStart)
        return false;
    // Up to 15 digits a double holds the integer exactly: no need to parse
    // again (phone and card numbers are the common keys).
    if (i == n && i - digitsStart <= 15) {
        *value = t[0] == u'-' ? -whole : whole;
        return true;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isDigit(t[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

std::vector<int> genericSortOrder(const RowStore &cells, int firstRow, int lastRow, int firstKey,
                                  int lastKey)
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::vector<SortKeyColumn> keys;
    keys.reserve(size_t(lastKey - firstKey + 1));
    for (int col = firstKey; col <= lastKey; ++col)
        keys.emplace_back(cells, firstRow, lastRow, col, collator);

    std::vector<int> order(size_t(lastRow - firstRow + 1));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const SortKeyColumn &key : keys) {
            if (const int c = key.compare(a, b))
                return c < 0;
        }
        return false;
    });
    return order;
}
