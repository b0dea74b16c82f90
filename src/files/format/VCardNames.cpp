#include "files/format/VCardNames.h"

#include "files/format/ContactFields.h"
#include "files/format/PersonName.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

bool hasHanText(QStringView text)
{
    for (QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// The list's own namespace for the contacts' UIDs.
const QUuid kContactNamespace(QStringLiteral("{6f1c9a52-8d3e-4b7a-9c41-2e5d0b7f3a18}"));

QString rowText(const PackedRow &row)
{
    QString text;
    for (int field = 0; field < ContactField::Count; ++field) {
        if (field > 0)
            text += QChar(0x1F); // no cell holds the unit separator as a boundary
        text += row.cell(field);
    }
    return text;
}

bool uidLess(const QUuid &a, const QUuid &b)
{
    return std::memcmp(&a, &b, sizeof(QUuid)) < 0;
}

} // namespace

CardName cardNameOf(QStringView family, QStringView given)
{
    CardName name{family.toString(), given.toString(), joinPersonName(family, given), {}};
    const QStringView whole = family.trimmed();
    if (!isChinesePersonName(whole) || hasHanText(given))
        return name;
    // A whole Chinese name in 姓(名): its family name from the table.
    const NameParts parts = splitPersonName(whole);
    name.family = parts.family;
    name.given = parts.given;
    name.display = whole.toString();
    name.nickname = given.trimmed().toString();
    return name;
}

std::vector<QUuid> contactUids(std::span<const PackedRow> rows)
{
    std::vector<QUuid> uids(rows.size());
    forEachSlice(rows.size(), int(threadsFor(rows.size(), kTransferRowsPerChunk)), [&](int, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            uids[r] = QUuid::createUuidV5(kContactNamespace, rowText(rows[r]));
    });
    // A second row of the same text is another contact. Rows whose UIDs all
    // differ (found sorted, on every core) keep them; otherwise each takes
    // the first UID no row before it has.
    std::vector<QUuid> sorted = uids;
    parallelSort(sorted, uidLess, threadsFor(rows.size(), kTransferRowsPerChunk));
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return uids;
    sorted = {};
    QSet<QUuid> seen;
    seen.reserve(qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int again = 1; seen.contains(uids[r]); ++again)
            uids[r] = QUuid::createUuidV5(kContactNamespace, rowText(rows[r]) + QChar(0x1E) + QString::number(again));
        seen.insert(uids[r]);
    }
    return uids;
}
