#pragma once

#include "files/format/ContactFields.h"
#include "platform/core/PackedRow.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

// A contact body with only the fields named filled: {{ContactField::Mobile, "138..."}}.
inline PackedRow contactRow(std::initializer_list<std::pair<int, QString>> fields)
{
    QString cells[ContactField::Count];
    for (const auto &[field, text] : fields)
        cells[field] = text;
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}
