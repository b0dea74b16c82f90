#include "platform/grid/model/GridSort.h"

#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One key column, read once: a number, or an index into the collation keys.
// Collation keys are computed once per cell so that a comparison is a byte
// compare instead of a collator call.
class SortKeyColumn
{
public:
    SortKeyColumn(const RowStore &cells, int firstRow, int lastRow, int col,
                  const QCollator &collator)
    {
        const size_t count = size_t(lastRow - firstRow + 1);
        m_entries.resize(count);
        QString text;
        for (size_t i = 0; i < count; ++i) {
            const QStringView cell = cells.cell(firstRow + int(i), col);
            Entry &entry = m_entries[i];
            if (readsAsSortNumber(cell, &entry.number))
                continue;
            entry.text = int(m_texts.size());
            text = cell.toString();
            m_texts.push_back(collator.sortKey(text));
        }
    }

    int compare(int a, int b) const
    {
        const Entry &x = m_entries[size_t(a)];
        const Entry &y = m_entries[size_t(b)];
        if (x.text < 0 && y.text < 0)
            return x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
        if (x.text < 0)
            return -1;
        if (y.text < 0)
            return 1;
        return m_texts[size_t(x.text)].compare(m_texts[size_t(y.text)]);
    }

private:
    struct Entry
    {
        double number = 0;
        int text = -1; // -1: the cell reads as a number
    };
    std::vector<Entry> m_entries;
    std::vector<QCollatorSortKey> m_texts;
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
    while (i < n && isDigit(t[i]))
        ++i;
    if (i == digitsStart)
        return false;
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
