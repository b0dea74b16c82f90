#include "platform/grid/model/GridSort.h"

#include "platform/core/AllocationPoints.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"
#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHashFunctions>
#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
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

// ICU's collator set up as QCollator sets up its own for the Chinese
// locale, case-insensitive: normalisation on, strength secondary, digits
// one by one, punctuation not ignored. Its keys are bytes that compare with
// strcmp (no zero before the one that ends them), which lets a sort keep
// them in one block and compare their first bytes inline.
class ByteCollator
{
public:
    ByteCollator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("zh_CN", &status);
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        if (U_FAILURE(status)) {
            ucol_close(m_collator);
            m_collator = nullptr;
        }
    }
    ~ByteCollator()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    ByteCollator(const ByteCollator &) = delete;
    ByteCollator &operator=(const ByteCollator &) = delete;

    bool isValid() const { return m_collator != nullptr; }

    // Appends the key of `text`, with the zero that ends it, to `out`; false
    // when ICU gives none (it gives at least the zero for any text it reads).
    bool appendKey(QStringView text, std::vector<char> &out) const
    {
        if (text.size() > std::numeric_limits<int>::max() / 2)
            return false;
        const size_t at = out.size();
        const int units = int(text.size());
        int room = 16 + units + units / 4;
        for (;;) {
            out.resize(at + size_t(room));
            const int size = ucol_getSortKey(m_collator, reinterpret_cast<const UChar *>(text.utf16()), units,
                                             reinterpret_cast<uint8_t *>(out.data() + at), room);
            if (size <= 0) {
                out.resize(at);
                return false;
            }
            if (size <= room) {
                out.resize(at + size_t(size));
                return out.back() == 0;
            }
            room = size;
        }
    }

    // Whether these keys order texts exactly as QCollator's keys do in this
    // build of Qt, tried once on texts that tell collations apart; where
    // they do not, the sort takes QCollator's keys.
    static bool ordersAsQCollator()
    {
        static const bool same = [] {
            const ByteCollator bytes;
            if (!bytes.isValid())
                return false;
            QCollator qt(QLocale(QLocale::Chinese, QLocale::China));
            qt.setCaseSensitivity(Qt::CaseInsensitive);
            const char16_t *const samples[] = {
                u"张伟", u"张三", u"章", u"长", u"曾", u"增", u"王", u"汪", u"王小明", u"北京", u"北京市朝阳区",
                u"zhang", u"Zhang", u"ZHANG", u"abc", u"ABC", u"ab", u"a b", u"a-b", u"a.b", u"é", u"e", u"E",
                u"ê", u"1", u"10", u"2", u"-", u"(", u"\u00C5ngstr\u00F6m", u"stra\u00DFe", u"strasse",
                u"\u01CE", u"a", u"\uFF21\uFF22", u"\U0001F600", u"\u4E00", u"\u3400", u"\uAC00", u"A\u0301"};
            std::vector<QCollatorSortKey> theirs;
            std::vector<std::vector<char>> ours;
            for (const char16_t *sample : samples) {
                const QString text = QString::fromUtf16(sample);
                theirs.push_back(qt.sortKey(text));
                ours.emplace_back();
                if (!bytes.appendKey(text, ours.back()))
                    return false;
            }
            auto sign = [](int c) { return (c > 0) - (c < 0); };
            for (size_t i = 0; i < theirs.size(); ++i) {
                for (size_t j = 0; j < theirs.size(); ++j) {
                    if (sign(theirs[i].compare(theirs[j])) != sign(std::strcmp(ours[i].data(), ours[j].data())))
                        return false;
                }
            }
            return true;
        }();
        return same;
    }

private:
    UCollator *m_collator = nullptr;
};

// The distinct texts of one slice, each with the slot of its key: an open
// hash table whose whole room is allocated up front, so that running out of
// memory is a std::bad_alloc of the constructor, thrown to the sort's caller
// (Qt 6.4's QHash declares its insertion noexcept although it allocates, and
// a failed allocation there ends the process).
class DistinctTexts
{
public:
    explicit DistinctTexts(size_t texts)
    {
        allocationPoint();
        size_t room = 16;
        while (room < 2 * texts)
            room *= 2;
        m_entries.assign(room, Entry{});
        m_mask = room - 1;
    }

    // The slot of `text`, -1 while it has none yet (the caller sets it);
    // `textOf(i)` is the text of entry i of the caller's list, and `index`
    // the position of `text` in it.
    template<typename TextOf>
    int &slotOf(QStringView text, TextOf textOf, int index)
    {
        for (size_t at = size_t(qHash(text)) & m_mask;; at = (at + 1) & m_mask) {
            Entry &entry = m_entries[at];
            if (entry.text < 0) {
                entry.text = index;
                return entry.slot;
            }
            if (textOf(entry.text) == text)
                return entry.slot;
        }
    }

private:
    struct Entry
    {
        int text = -1; // where the text was first seen
        int slot = -1;
    };
    std::vector<Entry> m_entries;
    size_t m_mask = 0;
};

// One key column, read once: each cell's rank in the column's order, numbers
// by value before texts in collation order, equal keys sharing a rank, so
// that the rows can then be ordered by plain integers. The rows are read in
// slices, one per thread; each slice sorts its cells into numbers, empty
// texts and other texts, and makes the collation keys of its own texts, so
// that no step runs over every row on one thread.
class SortKeyColumn
{
public:
    SortKeyColumn(const RowStore &cells, int firstRow, int lastRow, int col)
    {
        const size_t count = size_t(lastRow - firstRow + 1);
        // Written by the slices, each row once: left uninitialised, so that
        // the pages are first touched on the threads that fill them.
        allocationPoint();
        m_ranks.reset(new int[count]);
        std::vector<Slice> slices(static_cast<size_t>(threadsFor(count)));
        forEachSlice(count, int(slices.size()), [&](int s, size_t begin, size_t end) {
            Slice &slice = slices[size_t(s)];
            slice.texts.reserve(end - begin);
            for (size_t i = begin; i < end; ++i) {
                const QStringView cell = cells.cell(firstRow + int(i), col);
                double number = 0;
                if (readsAsSortNumber(cell, &number)) {
                    slice.numbers.push_back({number, int(i)});
                } else if (cell.isEmpty()) {
                    slice.empties.push_back(int(i));
                } else {
                    slice.texts.push_back({cell, int(i)});
                    slice.plain = slice.plain && collatesAsCodeUnits(cell);
                }
            }
        });

        const int textRanks = rankNumbers(slices);
        // The empty text has a rank of its own before every other text: a
        // text of control characters only collates as empty, but is not.
        const bool anyEmpty = std::any_of(slices.begin(), slices.end(),
                                          [](const Slice &slice) { return !slice.empties.empty(); });
        const int emptyRank = textRanks;
        const int firstTextRank = anyEmpty ? textRanks + 1 : textRanks;
        m_rankCount = std::max(m_rankCount, firstTextRank);
        if (std::all_of(slices.begin(), slices.end(), [](const Slice &slice) { return slice.plain; }))
            rankByCodeUnits(slices, firstTextRank);
        else
            rankByCollation(slices, firstTextRank);
        forEachSlice(slices.size(), int(slices.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                for (int row : slices[s].empties)
                    m_ranks[size_t(row)] = emptyRank;
                // A million keys are as many blocks to free: each slice frees
                // its own, on its own thread.
                slices[s] = Slice();
            }
        });
    }

    int rank(size_t row) const { return m_ranks[row]; }
    int rankCount() const { return m_rankCount; }

private:
    struct NumberKey
    {
        double value;
        int row;
    };
    struct TextKey
    {
        QStringView text;
        int row;
    };
    struct Slice
    {
        std::vector<NumberKey> numbers;
        std::vector<TextKey> texts;
        std::vector<int> empties;
        bool plain = true; // every text collates as its code units
    };

    // The items of every slice's `part`, in one list, copied on every core.
    template<typename T>
    static std::vector<T> joined(const std::vector<Slice> &slices, std::vector<T> Slice::*part)
    {
        std::vector<size_t> at(slices.size() + 1);
        for (size_t s = 0; s < slices.size(); ++s)
            at[s + 1] = at[s] + (slices[s].*part).size();
        std::vector<T> all(at.back());
        forEachSlice(slices.size(), int(slices.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s)
                std::copy((slices[s].*part).begin(), (slices[s].*part).end(), all.begin() + std::ptrdiff_t(at[s]));
        });
        return all;
    }

    // Sorts `keys` by `less` and gives their rows ranks from `first` on,
    // equal keys the same; returns the next free rank.
    template<typename Key, typename Less>
    int rankSorted(std::vector<Key> &keys, Less less, int first)
    {
        parallelSort(keys, less, threadsFor(keys.size()));
        const int next = assignDenseRanks(
                keys.size(), first, [&](size_t i) { return less(keys[i - 1], keys[i]); },
                [&](size_t i, int rank) { m_ranks[size_t(keys[i].row)] = rank; });
        m_rankCount = std::max(m_rankCount, next);
        return next;
    }

    // Numbers rank first, by value; returns the first rank after them.
    int rankNumbers(const std::vector<Slice> &slices)
    {
        std::vector<NumberKey> numbers = joined(slices, &Slice::numbers);
        if (numbers.empty())
            return 0;
        return rankSorted(numbers, [](const NumberKey &a, const NumberKey &b) { return a.value < b.value; }, 0);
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

    void rankByCodeUnits(const std::vector<Slice> &slices, int first)
    {
        struct Key
        {
            quint64 prefix;
            QStringView text;
            int row;
        };
        std::vector<size_t> at(slices.size() + 1);
        for (size_t s = 0; s < slices.size(); ++s)
            at[s + 1] = at[s] + slices[s].texts.size();
        std::vector<Key> keys(at.back());
        forEachSlice(slices.size(), int(slices.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                Key *out = keys.data() + at[s];
                for (const TextKey &text : slices[s].texts)
                    *out++ = {codeUnitPrefix(text.text), text.text, text.row};
            }
        });
        rankSorted(keys, [](const Key &a, const Key &b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (a.text.size() <= kPrefixUnits && b.text.size() <= kPrefixUnits)
                return false;
            return a.text.compare(b.text) < 0;
        }, first);
    }

    static constexpr qsizetype kPrefixUnits = 16;

    // Contact lists repeat names, cities and categories a lot: each slice
    // makes one collation key per distinct text it holds (on a collator of
    // its own), and its rows take the rank of their text's key. Keys are
    // ICU's bytes in one block per slice where they are known to order as
    // QCollator's own keys (see ByteCollator), else QCollator's keys.
    void rankByCollation(const std::vector<Slice> &slices, int first)
    {
        if (s_qCollatorKeysOnly.load(std::memory_order_relaxed) || !ByteCollator::ordersAsQCollator()
            || !rankByKeys<ByteKeys>(slices, first))
            rankByKeys<QCollatorKeys>(slices, first);
    }

    // QCollator's own keys, one object each.
    class QCollatorKeys
    {
    public:
        struct Ref
        {
            const QCollatorSortKey *key;
            int slice;
            int slot;
        };

        QCollatorKeys() : m_collator(QLocale(QLocale::Chinese, QLocale::China))
        {
            m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        }
        void add(QStringView text) { m_keys.push_back(m_collator.sortKey(text.toString())); }
        bool failed() const { return false; }
        size_t size() const { return m_keys.size(); }
        Ref ref(size_t k, int slice) const { return {&m_keys[k], slice, int(k)}; }
        static int compare(const Ref &a, const Ref &b) { return a.key->compare(*b.key); }
        void release() { std::vector<QCollatorSortKey>().swap(m_keys); }

    private:
        QCollator m_collator;
        std::vector<QCollatorSortKey> m_keys;
    };

    // ICU's key bytes back to back; a reference carries the first eight of
    // them, which decide most comparisons without reaching the block.
    class ByteKeys
    {
    public:
        struct Ref
        {
            quint64 head; // the first eight bytes, big-endian, zeros after the end
            const char *key;
            int slice;
            int slot;
        };

        void add(QStringView text)
        {
            m_starts.push_back(m_bytes.size());
            m_failed = !m_collator.appendKey(text, m_bytes) || m_failed;
        }
        bool failed() const { return m_failed; }
        size_t size() const { return m_starts.size(); }
        Ref ref(size_t k, int slice) const
        {
            const char *key = m_bytes.data() + m_starts[k];
            quint64 head = 0;
            bool ended = false;
            for (int i = 0; i < 8; ++i) {
                ended = ended || key[i] == 0;
                head = (head << 8) | (ended ? 0 : uchar(key[i]));
            }
            return {head, key, slice, int(k)};
        }
        static int compare(const Ref &a, const Ref &b)
        {
            if (a.head != b.head)
                return a.head < b.head ? -1 : 1;
            // Equal heads that hold the end (a key has no zero byte before
            // it) are equal keys.
            if ((a.head & 0xFF) == 0)
                return 0;
            return std::strcmp(a.key + 8, b.key + 8);
        }
        void release()
        {
            std::vector<char>().swap(m_bytes);
            std::vector<size_t>().swap(m_starts);
        }

    private:
        ByteCollator m_collator;
        std::vector<char> m_bytes;
        std::vector<size_t> m_starts;
        bool m_failed = false;
    };

    // False, with nothing ranked, when a key could not be made.
    template<typename Keys>
    bool rankByKeys(const std::vector<Slice> &slices, int first)
    {
        struct Made
        {
            Keys keys;
            std::vector<int> slotOfText; // per text of the slice
        };
        std::vector<Made> made(slices.size());
        forEachSlice(slices.size(), int(slices.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                Made &m = made[s];
                const std::vector<TextKey> &texts = slices[s].texts;
                DistinctTexts slotOf(texts.size());
                m.slotOfText.reserve(texts.size());
                for (const TextKey &text : texts) {
                    int &slot = slotOf.slotOf(text.text, [&](int other) { return texts[size_t(other)].text; },
                                              int(m.slotOfText.size()));
                    if (slot < 0) {
                        slot = int(m.keys.size());
                        m.keys.add(text.text);
                    }
                    m.slotOfText.push_back(slot);
                }
            }
        });

        if (std::any_of(made.begin(), made.end(), [](const Made &m) { return m.keys.failed(); }))
            return false;

        using Ref = typename Keys::Ref;
        std::vector<size_t> firstRef(made.size() + 1);
        for (size_t s = 0; s < made.size(); ++s)
            firstRef[s + 1] = firstRef[s] + made[s].keys.size();
        std::vector<Ref> refs(firstRef.back());
        forEachSlice(made.size(), int(made.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                for (size_t k = 0; k < made[s].keys.size(); ++k)
                    refs[firstRef[s] + k] = made[s].keys.ref(k, int(s));
            }
        });
        parallelSort(refs, [](const Ref &a, const Ref &b) { return Keys::compare(a, b) < 0; },
                     threadsFor(refs.size()));
        std::vector<std::vector<int>> rankOfSlot(made.size());
        for (size_t s = 0; s < made.size(); ++s)
            rankOfSlot[s].resize(made[s].keys.size());
        const int next = assignDenseRanks(
                refs.size(), first, [&](size_t i) { return Keys::compare(refs[i - 1], refs[i]) != 0; },
                [&](size_t i, int rank) { rankOfSlot[size_t(refs[i].slice)][size_t(refs[i].slot)] = rank; });
        m_rankCount = std::max(m_rankCount, next);

        forEachSlice(made.size(), int(made.size()), [&](int, size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) {
                const std::vector<TextKey> &texts = slices[s].texts;
                for (size_t i = 0; i < texts.size(); ++i)
                    m_ranks[size_t(texts[i].row)] = rankOfSlot[s][size_t(made[s].slotOfText[i])];
                // A million keys are as many blocks to free: each slice
                // frees its own, on its own thread.
                made[s].keys.release();
                std::vector<int>().swap(made[s].slotOfText);
            }
        });
        return true;
    }

    std::unique_ptr<int[]> m_ranks;
    int m_rankCount = 0;

public:
    static inline std::atomic<bool> s_qCollatorKeysOnly{false};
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

void prepareCollation()
{
    ByteCollator::ordersAsQCollator();
}

void sortByQCollatorKeysOnlyForTesting(bool only)
{
    SortKeyColumn::s_qCollatorKeysOnly = only;
}
