#include "contacts/model/PhoneNumbers.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <array>
#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;
using namespace Qt::StringLiterals;

namespace {

// Texts that have no number at all are compared by their digits only when
// there are enough of them: "110" or a lone "0" in two rows says nothing.
constexpr int kMinimumDigits = 5;
// Longer than "+86 (010) 6552 9988 分机号 12345" and then some.
constexpr qsizetype kLongestNumberText = 48;

bool isNumberSeparator(QChar c)
{
    switch (c.unicode()) {
    case u',': case u';': case u'，': case u'；': case u'、': case u'\n': case u'\r':
        return true;
    default:
        return false;
    }
}

// libphonenumber knows "ext", "x" and "#" but not the Chinese words for an
// extension.
QString withExtensionWords(QStringView text)
{
    QString s = text.toString();
    for (const char16_t *word : {u"分机号", u"分機號", u"分机", u"分機", u"转", u"轉"})
        s.replace(QString::fromUtf16(word), u" ext "_s);
    return s;
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits.append(QChar(u'0' + c.digitValue()));
    }
    return digits;
}

QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

PhoneNumberUtil &util()
{
    return *PhoneNumberUtil::GetInstance();
}

// A mainland mobile number: 11 digits, 13x to 19x. Numbers starting with 179
// are left to libphonenumber, which reads some of them as a carrier prefix.
bool isMainlandMobile(const char16_t *d, int n)
{
    return n == 11 && d[0] == u'1' && d[1] >= u'3' && d[1] <= u'9' && !(d[1] == u'7' && d[2] == u'9');
}

} // namespace

// Read texts by their key, in shards so that the threads of a scan rarely
// wait for one another; a shard that grows past its limit starts afresh.
struct PhoneNumbers::Cache
{
    static constexpr int kShards = 32;
    static constexpr qsizetype kShardLimit = 1 << 15;
    struct Shard
    {
        QMutex mutex;
        QHash<QString, QString> keys;
    };
    std::array<Shard, kShards> shards;

    Shard &shardFor(QStringView text) { return shards[qHash(text) % kShards]; }
};

PhoneNumbers::PhoneNumbers(const QString &region)
    : m_cache(std::make_unique<Cache>())
{
    const std::string code = region.toUpper().toStdString();
    m_region = util().GetCountryCodeForRegion(code) != 0 ? region.toUpper() : u"CN"_s;
    m_quickPath = m_region == u"CN"_s;
}

PhoneNumbers::~PhoneNumbers() = default;

QString PhoneNumbers::regionSettingKey()
{
    return u"contacts/phoneRegion"_s;
}

QString PhoneNumbers::defaultRegion()
{
    const QSettings settings(u"Kontavo"_s, u"Fonaro"_s);
    return settings.value(regionSettingKey(), u"CN"_s).toString();
}

const PhoneNumbers &PhoneNumbers::forSettings()
{
    static const PhoneNumbers *const phones = new PhoneNumbers(defaultRegion());
    return *phones;
}

QString PhoneNumbers::nationalNumberOf(const QString &key) const
{
    if (!key.startsWith(u'+'))
        return {};
    const QString e164 = key.section(u';', 0, 0);
    PhoneNumber number;
    if (util().Parse(e164.toStdString(), m_region.toStdString(), &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    std::string national;
    util().GetNationalSignificantNumber(number, &national);
    return fromStd(national);
}

std::optional<QString> PhoneNumbers::quickKey(QStringView text) const
{
    if (!m_quickPath)
        return std::nullopt;
    char16_t d[16];
    int n = 0;
    bool plus = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            if (n == 16)
                return std::nullopt;
            d[n++] = u;
        } else if (u == u' ' || u == u'-' || u == u'(' || u == u')' || u == u'.') {
            continue;
        } else if (u == u'+' && n == 0 && !plus) {
            plus = true;
        } else {
            return std::nullopt;
        }
    }
    const char16_t *rest = d;
    int restSize = n;
    if (plus || (n == 15 && d[0] == u'0' && d[1] == u'0')) {
        const int prefix = plus ? 2 : 4;
        if (n != 11 + prefix || d[prefix - 2] != u'8' || d[prefix - 1] != u'6')
            return std::nullopt;
        rest += prefix;
        restSize -= prefix;
        if (!isMainlandMobile(rest, restSize))
            return std::nullopt;
    } else if (!isMainlandMobile(d, n)) {
        // 0 + area code + number: the national prefix goes.
        if (n < 10 || n > 12 || d[0] != u'0' || d[1] == u'0')
            return std::nullopt;
        ++rest;
        --restSize;
    }
    QString key;
    key.reserve(restSize + 3);
    key.append(u"+86"_s);
    key.append(QStringView(rest, restSize));
    return key;
}

QString PhoneNumbers::keyByLibrary(QStringView text) const
{
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return {};
    // libphonenumber's patterns take seconds over a long text, and no
    // number is that long: such a text is compared by its digits.
    if (text.size() > kLongestNumberText)
        return digits.size() >= kMinimumDigits ? u'#' + digits : QString();
    const std::string region = m_region.toStdString();
    const std::string utf8 = withExtensionWords(text).toStdString();
    PhoneNumber number;
    if (util().Parse(utf8, region, &number) == PhoneNumberUtil::NO_PARSING_ERROR
        && util().IsPossibleNumber(number)) {
        // "852 2345 6789" typed without its plus is a Hong Kong number, not
        // an impossible mainland one; likewise for Macao and Taiwan. Other
        // codes are not tried: any invalid mainland number would read as
        // some country's.
        if (!util().IsValidNumber(number) && !text.contains(u'+')
            && (digits.startsWith(u"852"_s) || digits.startsWith(u"853"_s) || digits.startsWith(u"886"_s))) {
            PhoneNumber withPlus;
            if (util().Parse("+" + utf8, region, &withPlus) == PhoneNumberUtil::NO_PARSING_ERROR
                && util().IsValidNumber(withPlus))
                number = withPlus;
        }
        std::string e164;
        util().Format(number, PhoneNumberUtil::E164, &e164);
        QString key = fromStd(e164);
        if (number.has_extension() && !number.extension().empty())
            key += u";ext="_s + fromStd(number.extension());
        return key;
    }
    return digits.size() >= kMinimumDigits ? u'#' + digits : QString();
}

QString PhoneNumbers::key(QStringView text) const
{
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    if (std::optional<QString> quick = quickKey(text))
        return *std::move(quick);
    Cache::Shard &shard = m_cache->shardFor(text);
    {
        QMutexLocker lock(&shard.mutex);
        const auto found = shard.keys.constFind(text.toString());
        if (found != shard.keys.cend())
            return *found;
    }
    QString key = keyByLibrary(text);
    QMutexLocker lock(&shard.mutex);
    if (shard.keys.size() >= Cache::kShardLimit)
        shard.keys.clear();
    shard.keys.insert(text.toString(), key);
    return key;
}

void PhoneNumbers::appendKeys(QStringView cell, std::vector<QString> &out) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i < cell.size() && !isNumberSeparator(cell[i]))
            continue;
        if (i > start) {
            QString k = key(cell.mid(start, i - start));
            if (!k.isEmpty())
                out.push_back(std::move(k));
        }
        start = i + 1;
    }
}

std::optional<QString> PhoneNumbers::formatted(QStringView text, PhoneForm form) const
{
    QString result;
    bool anyNumber = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNumberSeparator(text[i]))
            continue;
        const QStringView piece = text.mid(start, i - start);
        const QStringView trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            const std::string region = m_region.toStdString();
            PhoneNumber number;
            if (trimmed.size() > kLongestNumberText
                || util().Parse(withExtensionWords(trimmed).toStdString(), region, &number)
                        != PhoneNumberUtil::NO_PARSING_ERROR
                || !util().IsValidNumber(number))
                return std::nullopt;
            PhoneNumberUtil::PhoneNumberFormat style = PhoneNumberUtil::E164;
            if (form == PhoneForm::International)
                style = PhoneNumberUtil::INTERNATIONAL;
            else if (form == PhoneForm::National) {
                std::string numberRegion;
                util().GetRegionCodeForNumber(number, &numberRegion);
                style = numberRegion == region ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL;
            }
            std::string out;
            util().Format(number, style, &out);
            // E.164 has no room for an extension; it must not get lost.
            if (style == PhoneNumberUtil::E164 && number.has_extension() && !number.extension().empty())
                out += " ext. " + number.extension();
            // Keep the spaces around a piece as they were (", " between numbers).
            const qsizetype lead = trimmed.data() - piece.data();
            result += piece.left(lead).toString() + fromStd(out) + piece.mid(lead + trimmed.size()).toString();
            anyNumber = true;
        } else {
            result += piece;
        }
        if (i < text.size())
            result += text[i];
        start = i + 1;
    }
    if (!anyNumber)
        return std::nullopt;
    return result;
}
