// Phone cells, names and duplicate groups from any text: the short path for
// mainland numbers must give libphonenumber's own key, every group must be
// well formed, numbers and addresses must never put a contact in two groups,
// and a merge of any group must offer only values its contacts hold.

#include "FuzzSupport.h"

#include "contacts/model/ContactMerge.h"
#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const PhoneNumbers phones(QStringLiteral("CN"));
    const QString text = fuzzText(data, size);
    const std::vector<PackedRow> rows = fuzzRows(text, ContactField::Count);

    for (const PackedRow &row : rows)
        for (int field : {ContactField::WorkPhone, ContactField::HomePhone, ContactField::Mobile}) {
            const QStringView cell = row.cell(field);
            FUZZ_CHECK(phones.key(cell) == phones.keyByLibrary(cell.trimmed()));
            (void)phones.formatted(cell, PhoneForm::International);
        }

    const std::vector<DuplicateGroup> groups = DuplicateFinder(phones, NameFold::instance()).find(rows);
    std::set<int> inStrongGroup;
    for (const DuplicateGroup &group : groups) {
        FUZZ_CHECK(group.rows.size() >= 2);
        FUZZ_CHECK(std::is_sorted(group.rows.begin(), group.rows.end()));
        FUZZ_CHECK(std::adjacent_find(group.rows.begin(), group.rows.end()) == group.rows.end());
        FUZZ_CHECK(group.rows.back() < int(rows.size()));
        FUZZ_CHECK(group.reasons != 0);
        if (!group.joinedByNameOnly)
            for (int row : group.rows)
                FUZZ_CHECK(inStrongGroup.insert(row).second);
        std::vector<PackedRow> contacts;
        for (int row : group.rows)
            contacts.push_back(rows[size_t(row)]);
        const ContactMerge merge(contacts, phones);
        for (int f = 0; f < ContactField::Count; ++f)
            for (const QString &choice : merge.choices(f)) {
                bool held = false;
                for (const PackedRow &contact : contacts)
                    held = held || contact.cell(f) == choice;
                FUZZ_CHECK(held && !choice.trimmed().isEmpty());
            }
        FUZZ_CHECK(merge.resultFields().size() == ContactField::Count);
    }
    return 0;
}
