#include "contacts/model/PhoneQuery.h"

#include "contacts/model/PhoneNumbers.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinimumDigits = 5;

bool joinsDigits(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'-': case u'.': case u'(': case u')': case u'+': case u'\u3000':
        return true;
    default:
        return false;
    }
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<PhoneQuery> PhoneQuery::fromQuery(QStringView query, const PhoneNumbers &phones)
{
    QString digits;
    for (QChar c : query.trimmed()) {
        if (isAsciiDigit(c))
            digits += c;
        else if (!joinsDigits(c))
            return std::nullopt;
    }
    if (digits.size() < kMinimumDigits)
        return std::nullopt;
    // The number's key is "+<country code><national number>[;ext=...]":
    // what is looked for is the national number.
    const QString key = phones.key(query);
    if (key.startsWith(u'+') && !key.contains(u';')) {
        const QString national = phones.nationalNumberOf(key);
        if (national.size() >= kMinimumDigits && digits.endsWith(national))
            return PhoneQuery(national);
    }
    return PhoneQuery(digits);
}

bool PhoneQuery::matches(QStringView text) const
{
    // The digits of one run of the text, separators left out, looked at
    // when the run ends: a run ends at anything numbers are not written
    // with. Runs longer than the buffer are no phone number.
    char16_t run[96];
    qsizetype size = 0;
    bool tooLong = false;
    const QStringView wanted(m_digits);
    auto runHolds = [&] {
        return !tooLong && size >= wanted.size() && QStringView(run, size).contains(wanted);
    };
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            if (size == qsizetype(std::size(run)))
                tooLong = true;
            else
                run[size++] = c.unicode();
        } else if (!joinsDigits(c)) {
            if (runHolds())
                return true;
            size = 0;
            tooLong = false;
        }
    }
    return runHolds();
}
