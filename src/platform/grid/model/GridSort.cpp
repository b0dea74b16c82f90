#include "platform/grid/model/GridSort.h"

#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"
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

// Ranks for a sorted sequence of n items, from `first` on, equal items
// sharing one: differs(i) tells whether item i sorts after item i - 1, and
// assign(i, rank) takes item i's rank. Slice by slice on every core: the
// ranks a slice starts from are counted first. Returns the next free rank.
template<typename Differs, typename Assign>
int assignDenseRanks(size_t n, int first, Differs differs, Assign assign)
{
    const int threads = threadsFor(n);
    std::vector<int> newRanks(static_cast<size_t>(threads));
    forEachSlice(n, threads, [&](int slice, size_t begin, size_t end) {
        int count = 0;
        for (size_t i = begin; i < end; ++i)
            count += (i == 0 || differs(i)) ? 1 : 0;
        newRanks[size_t(slice)] = count;
    });
    std::vector<int> startRank(newRanks.size());
    int rank = first - 1;
    for (size_t slice = 0; slice < newRanks.size(); ++slice) {
        startRank[slice] = rank;
        rank += newRanks[slice];
    }
    forEachSlice(n, threads, [&](int slice, size_t begin, size_t end) {
        int r = startRank[size_t(slice)];
        for (size_t i = begin; i < end; ++i) {
            if (i == 0 || differs(i))
                ++r;
            assign(i, r);
        }
    });
    return rank + 1;
}

// One key column, read once: each cell's rank in the column's order, numbers
// by value before texts in collation order, equal keys sharing a rank, so
// that the rows can then be ordered by plain integers. The cells are read,
// and their collation keys made, on every core.
class SortKeyColumn
{
public:
    SortKeyColumn(const RowStore &cells, int firstRow, int lastRow, int col)
    {
        const size_t count = size_t(lastRow - firstRow + 1);
        const int threads = threadsFor(count);
        m_ranks.resize(count);
        std::vector<double> numbers(count);
        std::vector<QStringView> texts(count);
        std::vector<char> isText(count);
        std::vector<char> plain(size_t(threads), 1);
        forEachSlice(count, threads, [&](int slice, size_t begin, size_t end) {
            bool allPlain = true;
            for (size_t i = begin; i < end; ++i) {
                const QStringView cell = cells.cell(firstRow + int(i), col);
                if (readsAsSortNumber(cell, &numbers[i]))
                    continue;
                isText[i] = 1;
                texts[i] = cell;
                allPlain = allPlain && collatesAsCodeUnits(cell);
            }
            plain[size_t(slice)] = allPlain;
        });

        std::vector<int> numberRows;
        std::vector<int> textRows;
        std::vector<int> emptyRows;
        for (size_t i = 0; i < count; ++i)
            (!isText[i] ? numberRows : texts[i].isEmpty() ? emptyRows : textRows).push_back(int(i));

        const int numberRanks = rankBy(numberRows, [&numbers](int a, int b) {
            return numbers[size_t(a)] < numbers[size_t(b)];
        }, 0);
        // The empty text has a rank of its own before every other text: a
        // text of control characters only collates as empty, but is not.
        int textRanks = numberRanks;
        if (!emptyRows.empty()) {
            for (int row : emptyRows)
                m_ranks[size_t(row)] = textRanks;
            m_rankCount = std::max(m_rankCount, ++textRanks);
        }
        if (std::all_of(plain.begin(), plain.end(), [](char p) { return p != 0; })) {
            rankByCodeUnits(textRows, texts, textRanks);
        } else {
            rankByCollation(textRows, texts, textRanks);
        }
    }

    int rank(size_t row) const { return m_ranks[row]; }
    int rankCount() const { return m_rankCount; }

private:
    // Gives the rows ranks from `first` on in the order of `less`, equal
    // ones the same; returns the next free rank.
    template<typename Less>
    int rankBy(std::vector<int> &rows, Less less, int first)
    {
        parallelSort(rows, less, threadsFor(rows.size()));
        const int next = assignDenseRanks(
                rows.size(), first, [&](size_t i) { return less(rows[i - 1], rows[i]); },
                [&](size_t i, int rank) { m_ranks[size_t(rows[i])] = rank; });
        m_rankCount = std::max(m_rankCount, next);
        return next;
    }

    // Texts that collate as their code units (see collatesAsCodeUnits) take
    // four bits a character, in code order, the end of the text lowest: the
    // first sixteen characters fit one integer, and most keys (phone numbers)
    // compare by it alone.
    static quint64 codeUnitPrefix(QStringView text)
    {
        quint64 prefix = 0;
        for (qsizetype i = 0; i < kPrefixUnits; ++i) {
            quint64 digit = 0;
            if (i < text.size()) {
                const char16_t u = text[i].unicode();
                digit = u == u' ' ? 1 : u == u'-' ? 2 : u == u'.' ? 3 : u == u'/' ? 4 : 5 + (u - u'0');
            }
            prefix = (prefix << 4) | digit;
        }
        return prefix;
    }

    void rankByCodeUnits(const std::vector<int> &rows, const std::vector<QStringView> &texts,
                         int first)
    {
        struct Key
        {
            quint64 prefix;
            int row;
        };
        std::vector<Key> keys(rows.size());
        forEachSlice(rows.size(), threadsFor(rows.size()), [&](int, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                keys[i] = {codeUnitPrefix(texts[size_t(rows[i])]), rows[i]};
        });
        auto less = [&texts](const Key &a, const Key &b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            const QStringView x = texts[size_t(a.row)];
            const QStringView y = texts[size_t(b.row)];
            if (x.size() <= kPrefixUnits && y.size() <= kPrefixUnits)
                return false;
            return x.compare(y) < 0;
        };
        parallelSort(keys, less, threadsFor(keys.size()));
        const int next = assignDenseRanks(
                keys.size(), first, [&](size_t i) { return less(keys[i - 1], keys[i]); },
                [&](size_t i, int rank) { m_ranks[size_t(keys[i].row)] = rank; });
        m_rankCount = std::max(m_rankCount, next);
    }

    static constexpr qsizetype kPrefixUnits = 16;

    // Contact lists repeat names, cities and categories a lot: each slice
    // of rows makes one collation key per distinct text it holds (on a
    // collator of its own), and the rows take the rank of their text's key.
    void rankByCollation(const std::vector<int> &rows, const std::vector<QStringView> &texts,
                         int first)
    {
        const int threads = threadsFor(rows.size(), 4096);
        struct Slice
        {
            std::vector<QCollatorSortKey> keys;
            std::vector<int> slotOfRow; // per row of the slice
        };
        std::vector<Slice> slices(static_cast<size_t>(threads));
        forEachSlice(rows.size(), threads, [&](int s, size_t begin, size_t end) {
            QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            Slice &slice = slices[size_t(s)];
            QHash<QStringView, int> slotOfText;
            slice.slotOfRow.reserve(end - begin);
            for (size_t i = begin; i < end; ++i) {
                const QStringView text = texts[size_t(rows[i])];
                auto slot = slotOfText.constFind(text);
                if (slot == slotOfText.constEnd()) {
                    slot = slotOfText.insert(text, int(slice.keys.size()));
                    slice.keys.push_back(collator.sortKey(text.toString()));
                }
                slice.slotOfRow.push_back(*slot);
            }
        });

        struct KeyRef
        {
            const QCollatorSortKey *key;
            int slice;
            int slot;
        };
        std::vector<size_t> firstRef(slices.size() + 1);
        for (size_t s = 0; s < slices.size(); ++s)
            firstRef[s + 1] = firstRef[s] + slices[s].keys.size();
        std::vector<KeyRef> refs(firstRef.back());
        forEachSlice(slices.size(), int(slices.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                for (size_t k = 0; k < slices[s].keys.size(); ++k)
                    refs[firstRef[s] + k] = {&slices[s].keys[k], int(s), int(k)};
            }
        });
        parallelSort(refs, [](const KeyRef &a, const KeyRef &b) { return a.key->compare(*b.key) < 0; },
                     threadsFor(refs.size(), 4096));
        std::vector<std::vector<int>> rankOfSlot(slices.size());
        for (size_t s = 0; s < slices.size(); ++s)
            rankOfSlot[s].resize(slices[s].keys.size());
        const int next = assignDenseRanks(
                refs.size(), first,
                [&](size_t i) { return refs[i - 1].key->compare(*refs[i].key) != 0; },
                [&](size_t i, int rank) {
                    rankOfSlot[size_t(refs[i].slice)][size_t(refs[i].slot)] = rank;
                });
        m_rankCount = std::max(m_rankCount, next);

        forEachSlice(rows.size(), threads, [&](int s, size_t begin, size_t end) {
            Slice &slice = slices[size_t(s)];
            for (size_t i = begin; i < end; ++i)
                m_ranks[size_t(rows[i])] = rankOfSlot[size_t(s)][size_t(slice.slotOfRow[i - begin])];
            // A million keys are as many blocks to free: each slice frees
            // its own, on its own thread.
            slice = Slice();
        });
    }

    std::vector<int> m_ranks;
    int m_rankCount = 0;
};

// Orders `order` stably by the rows' ranks in `key`: a counting sort, the
// ranks being small integers.
void stableOrderBy(std::vector<int> &order, const SortKeyColumn &key)
{
    std::vector<int> start(size_t(key.rankCount()) + 1);
    for (int row : order)
        ++start[size_t(key.rank(size_t(row))) + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<int> sorted(order.size());
    for (int row : order)
        sorted[size_t(start[size_t(key.rank(size_t(row)))]++)] = row;
    order = std::move(sorted);
}

} // namespace

bool collatesAsCodeUnits(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u' ' || u == u'-' || u == u'.' || u == u'/'))
            return false;
    }
    return true;
}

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
    std::vector<int> order(size_t(lastRow - firstRow + 1));
    std::iota(order.begin(), order.end(), 0);
    // Stable passes from the last key to the first: the first key decides
    // first, and rows equal in every key keep their order.
    const qint64 steps = 2 * qint64(lastKey - firstKey + 1);
    qint64 done = 0;
    for (int col = lastKey; col >= firstKey; --col) {
        const SortKeyColumn key(cells, firstRow, lastRow, col);
        reportProgress(++done, steps);
        stableOrderBy(order, key);
        reportProgress(++done, steps);
    }
    return order;
}
