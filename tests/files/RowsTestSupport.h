#pragma once

#include "platform/core/PackedRow.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <vector>

// Rows for the format tests: written as lists of cell texts in the tables,
// compared as PackedRow, shown with their control characters spelled out when
// they differ.

using CellTable = QList<QStringList>;

inline PackedRow packedRow(const QStringList &cells)
{
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}

inline std::vector<PackedRow> packedRows(const CellTable &table)
{
    std::vector<PackedRow> rows;
    rows.reserve(table.size());
    for (const QStringList &cells : table)
        rows.push_back(packedRow(cells));
    return rows;
}

// A random cell for the round-trip tests: fewer than `bound` pieces, each
// drawn from `pieces` until `allowed` takes it.
template <typename Allowed>
QString randomCell(QRandomGenerator &random, const QStringList &pieces, int bound, Allowed allowed)
{
    QString cell;
    const int count = random.bounded(bound);
    for (int i = 0; i < count;) {
        const QString &piece = pieces.at(random.bounded(int(pieces.size())));
        if (!allowed(piece))
            continue;
        cell += piece;
        ++i;
    }
    return cell;
}

inline QString randomCell(QRandomGenerator &random, const QStringList &pieces, int bound)
{
    return randomCell(random, pieces, bound, [](const QString &) { return true; });
}

inline QString visibleText(QStringView text)
{
    QString shown;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\r': shown += u"\\r"; break;
        case u'\n': shown += u"\\n"; break;
        case u'\t': shown += u"\\t"; break;
        case u'"': shown += u"\\\""; break;
        default: shown += c;
        }
    }
    return shown;
}

inline QString visibleRow(const PackedRow &row, int fields)
{
    QStringList cells;
    for (int i = 0; i < fields; ++i)
        cells << u'"' + visibleText(row.cell(i)) + u'"';
    return u'[' + cells.join(u", ") + u']';
}

// Empty when the rows are equal, otherwise where they first differ.
inline QString rowsDifference(const std::vector<PackedRow> &actual,
                              const std::vector<PackedRow> &expected, int fields)
{
    const size_t common = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < common; ++i) {
        if (!(actual[i] == expected[i])) {
            return QStringLiteral("row %1 is %2, expected %3")
                .arg(i)
                .arg(visibleRow(actual[i], fields), visibleRow(expected[i], fields));
        }
    }
    if (actual.size() != expected.size()) {
        return QStringLiteral("%1 rows, expected %2").arg(actual.size()).arg(expected.size());
    }
    return {};
}
