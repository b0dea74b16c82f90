#include "FuzzSupport.h"

#include "platform/grid/model/GridSort.h"
#include "platform/grid/model/RowStore.h"

#include <QCollator>
#include <QDebug>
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
    const int lastKey = firstKey + (data[0] >> 4) % (columns - firstKey + 1);
    const bool large = data[1] == 255;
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

    const int n = lastRow - firstRow + 1;
    std::vector<std::vector<Key>> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int col = firstKey; col <= lastKey; ++col)
            keys[size_t(i)].push_back(keyOf(store.cell(firstRow + i, col)));
    }
    std::vector<int> expected(static_cast<size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&keys](int a, int b) {
        const std::vector<Key> &x = keys[size_t(a)];
        const std::vector<Key> &y = keys[size_t(b)];
        for (size_t k = 0; k < x.size(); ++k) {
            const int c = compareKeys(x[k], y[k]);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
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
