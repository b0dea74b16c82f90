#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class PhoneNumbers;

// A find query that is a phone number, matched as a number: "13800138000"
// finds "+86 138-0013-8000", "010-65529988" finds "(010) 6552 9988" and
// "+86 10 6552 9988". The query is read once by libphonenumber, down to its
// national number (no country code, no trunk 0); a text matches when a run
// of its digits, joined only by what numbers are written with (spaces,
// dashes, dots, brackets, a plus), holds those digits. So a part of a number
// finds it too, as a plain find would, whatever separators either has.
class PhoneQuery
{
public:
    // Nothing when `query` is no phone number: fewer than five digits, or
    // anything but digits and those separators.
    static std::optional<PhoneQuery> fromQuery(QStringView query, const PhoneNumbers &phones);

    bool matches(QStringView text) const;

    // The digits looked for.
    QString digits() const { return m_digits; }

private:
    explicit PhoneQuery(QString digits) : m_digits(std::move(digits)) {}

    QString m_digits;
};
