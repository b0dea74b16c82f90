#pragma once

#include <QString>

#include <span>

// What the columns of a header-row CSV mean, as address books and mail
// programs name them: one table, one line per title, read by the guess that
// fills the mapping dialog and by the mapping that turns records into
// contacts. A column the user points elsewhere in the dialog is read as plain
// text; the reading below applies while the column goes where its rule says.

// Where a file column goes: a contact field (0 .. 20) or one of these.
namespace HeaderTarget {
constexpr int Drop = -1;     // not imported
constexpr int Note = -2;     // into 备注 as "名称: 值"
constexpr int FullName = -3; // a whole name, split into 姓(名) and 名(英文名)
constexpr int PhoneByType = -4; // a number whose kind a "... Type" column beside it names
} // namespace HeaderTarget

// The language of a title; it decides how the parts of an address join.
enum class HeaderLanguage : unsigned char { Any, English, Chinese };

// How a value of the column is read.
enum class HeaderReading : unsigned char {
    Text,       // as it is
    Date,       // a date, in the list's form (normalisedContactDate)
    Flag,       // True / 是 marks the contact private ("私"); False / 否 is nothing
    Labels,     // labels separated by ":::"; system labels ("* myContacts") are left out
    NameWord,   // a further part of the name (a middle name), after what the field holds
    BirthYear,  // the three parts of one birthday
    BirthMonth,
    BirthDay,
    // The parts of one address. The first address of a record with text fills
    // the address columns: English parts each their column, Chinese ones join
    // in Chinese order (country, province, city, street) into 地址. Every
    // further address of the record goes whole into 备注.
    Street,
    City,
    Province,
    PostalCode,
    Country,
};

struct HeaderRule
{
    const char16_t *title;   // as the program that writes it spells it
    HeaderLanguage language;
    int target;              // a contact field or a HeaderTarget
    HeaderReading reading;
    // The address a part belongs to, named as in 备注 ("Home Address",
    // "住宅地址"); " #" at its end stands for the number in the column's title
    // ("Address 2 - City").
    const char16_t *address = nullptr;
    // Values the program writes for "nothing" ("0/0/00", "Normal"), '|' between.
    const char16_t *empty = nullptr;
};

std::span<const HeaderRule> headerRules();

// The rule for a column title, matched without regard to case, spaces,
// hyphens, underscores, dots and digits ("E-mail 2 Address" is "E-mail
// Address"); null for a title no rule knows.
const HeaderRule *headerRuleFor(const QString &title);

// The key titles are matched by.
QString headerTitleKey(QStringView title);

bool isAddressPart(HeaderReading reading);
