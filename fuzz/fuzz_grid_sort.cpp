#include "FuzzSupport.h"

#include "platform/grid/model/GridSort.h"
#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// The sort's order, written out plainly: a text that, spaces around it
// ignored, is a sign, digits, an optional fraction and exponent and a
// finite value, is a number; numbers by value before all texts; texts in
// Simplified-Chinese collation, case-insensitive.
struct Key
{
    bool number = false;
    double value = 0;
    QString text;
};

Key keyOf(QStringView cell)
{
    static const QRegularExpression numberForm(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?([eE][+-]?[0-9]+)?$"));
    Key key;
    key.text = cell.toString();
    const QString trimmed = cell.trimmed().toString();
    if (numberForm.match(trimmed).hasMatch()) {
        const double value = std::strtod(trimmed.toLatin1().constData(), nullptr);
        if (std::isfinite(value)) {
            key.number = true;
            key.value = value;
        }
    }
    return key;
}

int compareKeys(const Key &a, const Key &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (a.number != b.number)
        return a.number ? -1 : 1;
    if (a.number)
        return a.value < b.value ? -1 : b.value < a.value ? 1 : 0;
    return collator.compare(a.text, b.text);
}

} // namespace

// A small grid (1 to 4 contact columns, cells cut out of the input at
// U+0001) sorted by a random range of key columns gives the order a plain
// stable sort by the documented comparison gives. Now and then the rows are
// repeated into a grid large enough that the sort runs on several threads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int columns = 1 + data[0] % 4;
    const int firstKey = 1 + (data[0] >> 2) % columns;
    const bool large = data[1] == 255;
    // A large grid is slow to sort with the fuzzer's counters on every
    // branch: one key column there.
    const int lastKey = large ? firstKey : firstKey + (data[0] >> 4) % (columns - firstKey + 1);
    std::vector<PackedRow> bodies = fuzzRows(fuzzText(data + 3, size - 3), columns);
    if (bodies.empty())
        return 0;
    if (large) {
        // Rows repeated (each copy with its own mark in the last key column
        // now and then, so that equal keys and distinct ones both span the
        // threads' slices) up to some 33 000.
        const size_t base = bodies.size();
        for (size_t i = base; bodies.size() < 33'000; ++i) {
            PackedRow row = bodies[i % base];
            if (data[2] & 1 && i % 7 == 0)
                row = row.withCell(lastKey - 1, QString::number(i % 1000));
            bodies.push_back(row);
        }
    }

    RowStore store;
    store.appendNumberedRows(std::vector<PackedRow>(bodies), 1);
    const int rowCount = store.rowCount();
    const int firstRow = data[2] >> 1 < 64 || rowCount < 3 ? 0 : 1;
    const int lastRow = rowCount - 1;
    const std::vector<int> order = genericSortOrder(store, firstRow, lastRow, firstKey, lastKey);

    // Each column's distinct texts ordered by the comparison, equal ones
    // sharing a rank; then a plain stable sort of the rows by their ranks.
    const int n = lastRow - firstRow + 1;
    std::vector<std::vector<int>> ranks(static_cast<size_t>(n));
    for (int col = firstKey; col <= lastKey; ++col) {
        QHash<QString, int> distinct;
        std::vector<Key> keys;
        for (int i = 0; i < n; ++i) {
            const QString text = store.cell(firstRow + i, col).toString();
            if (!distinct.contains(text)) {
                distinct.insert(text, int(keys.size()));
                keys.push_back(keyOf(text));
            }
        }
        std::vector<int> byOrder(keys.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        std::sort(byOrder.begin(), byOrder.end(),
                  [&keys](int a, int b) { return compareKeys(keys[size_t(a)], keys[size_t(b)]) < 0; });
        std::vector<int> rankOf(keys.size());
        int rank = 0;
        for (size_t k = 0; k < byOrder.size(); ++k) {
            if (k > 0 && compareKeys(keys[size_t(byOrder[k - 1])], keys[size_t(byOrder[k])]) != 0)
                ++rank;
            rankOf[size_t(byOrder[k])] = rank;
        }
        for (int i = 0; i < n; ++i)
            ranks[size_t(i)].push_back(rankOf[size_t(distinct.value(store.cell(firstRow + i, col).toString()))]);
    }
    std::vector<int> expected(static_cast<size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&ranks](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
    if (order != expected) {
        for (size_t i = 0; i < order.size() && i < 200; ++i) {
            if (order[i] != expected[i])
                qWarning() << i << "sorted" << store.cell(firstRow + order[i], firstKey) << "expected"
                           << store.cell(firstRow + expected[i], firstKey);
        }
    }
    FUZZ_CHECK(order == expected);
    return 0;
}
