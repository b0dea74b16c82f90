#include "files/format/ContactDate.h"

#include <QDate>
#include <QRegularExpression>

#include <iterator>
#include <vector>

namespace {

// The year phones write for a birthday without one.
constexpr int kNoYear = 1604;

QString dateText(int year, int month, int day)
{
    if (year == kNoYear || year == 0) {
        // Any leap year checks that the day exists.
        if (!QDate(2000, month, day).isValid())
            return {};
        return QStringLiteral("--%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    }
    const QDate date(year, month, day);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

struct DatePattern
{
    const char *pattern;
    int year, month, day; // capture numbers; 0 when the form has no year
};

} // namespace

// 1980-02-29 as it is, checked without a pattern: most dates a list holds
// are already so.
static bool isPlainIsoDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

QString normalisedContactDate(QStringView text)
{
    if (isPlainIsoDate(text)) {
        const int year = text.first(4).toInt();
        if (year != kNoYear && QDate(year, text.sliced(5, 2).toInt(), text.sliced(8, 2).toInt()).isValid())
            return text.toString();
    }
    // Patterns are compiled once a thread: contacts are read on several.
    static const DatePattern kPatterns[] = {
        {R"(^(\d{4})-?(\d{2})-?(\d{2})(?:T[0-9:.]*(?:Z|[+-][0-9:]+)?)?$)", 1, 2, 3},
        {R"(^--(\d{2})-?(\d{2})$)", 0, 1, 2},
        {R"(^(\d{4})\s*[/.年]\s*(\d{1,2})\s*[/.月]\s*(\d{1,2})\s*日?$)", 1, 2, 3},
        {R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)", 3, 1, 2},
        {R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})$)", 3, 2, 1},
        {R"(^(\d{1,2})\s*月\s*(\d{1,2})\s*日$)", 0, 1, 2},
    };
    thread_local const auto compiled = [] {
        std::vector<QRegularExpression> list;
        for (const DatePattern &p : kPatterns)
            list.emplace_back(QString::fromUtf8(p.pattern));
        return list;
    }();
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty() || trimmed.size() > 40)
        return text.toString();
    for (size_t i = 0; i < std::size(kPatterns); ++i) {
        const QRegularExpressionMatch match = compiled[i].match(trimmed);
        if (!match.hasMatch())
            continue;
        const DatePattern &p = kPatterns[i];
        const int year = p.year ? match.captured(p.year).toInt() : 0;
        const QString date = dateText(year, match.captured(p.month).toInt(), match.captured(p.day).toInt());
        return date.isEmpty() ? text.toString() : date;
    }
    return text.toString();
}

bool isFullIsoDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    return QDate::fromString(text.toString(), Qt::ISODate).isValid();
}

bool isYearlessDate(QStringView text)
{
    return text.size() == 7 && text.startsWith(u"--") && text[4] == u'-'
        && QDate(2000, text.sliced(2, 2).toInt(), text.sliced(5, 2).toInt()).isValid();
}
