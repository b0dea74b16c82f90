#include "contacts/model/PhoneRewrite.h"

#include "files/format/ContactFields.h"
#include "platform/core/ParallelWork.h"

#include <algorithm>

std::vector<int> phoneFields()
{
    return {ContactField::WorkPhone, ContactField::HomePhone, ContactField::Mobile};
}

PhoneRewrite rewritePhoneCells(std::span<const PackedRow> rows, const std::vector<int> &fields, PhoneForm form,
                               const PhoneNumbers &phones)
{
    std::vector<int> wanted;
    for (int field : phoneFields())
        if (std::find(fields.begin(), fields.end(), field) != fields.end())
            wanted.push_back(field);
    // libphonenumber takes microseconds a cell: in chunks over the cores,
    // reporting progress after each wave.
    constexpr std::size_t kChunk = 4096;
    std::vector<PhoneRewrite> parts((rows.size() + kChunk - 1) / kChunk);
    forEachChunk(rows.size(), kChunk, [&](qsizetype chunk, std::size_t begin, std::size_t end) {
        PhoneRewrite &part = parts[size_t(chunk)];
        for (std::size_t r = begin; r < end; ++r)
            for (int field : wanted) {
                const QStringView cell = rows[r].cell(field);
                if (cell.trimmed().isEmpty())
                    continue;
                std::optional<QString> text = phones.formatted(cell, form);
                if (!text)
                    ++part.invalidCells;
                else if (*text == cell)
                    ++part.alreadyInFormCells;
                else
                    part.changes.push_back({int(r), field, *std::move(text)});
            }
    });
    PhoneRewrite all;
    std::size_t changes = 0;
    for (const PhoneRewrite &part : parts)
        changes += part.changes.size();
    all.changes.reserve(changes);
    for (PhoneRewrite &part : parts) {
        std::move(part.changes.begin(), part.changes.end(), std::back_inserter(all.changes));
        all.invalidCells += part.invalidCells;
        all.alreadyInFormCells += part.alreadyInFormCells;
    }
    return all;
}
