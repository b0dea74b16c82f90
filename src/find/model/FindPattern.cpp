#include "find/model/FindPattern.h"

#include "find/model/PinyinCache.h"
#include "find/model/TextFold.h"

#include "contacts/model/PhoneNumbers.h"

#include <algorithm>
#include <string_view>

namespace {

// Decodes the code point at text[i] and moves i past it; a lone surrogate is
// taken as it is.
char32_t nextCodePoint(QStringView text, qsizetype &i)
{
    const char16_t high = text[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(high) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(high, text[i++].unicode());
    return high;
}

} // namespace

FindPattern::FindPattern(QStringView query, PinyinCache *pinyin)
    : m_phone(PhoneQuery::fromQuery(query, PhoneNumbers::forSettings()))
{
    bool hasLatinLetter = false;
    for (qsizetype i = 0; i < query.size();) {
        const char32_t c = foldForFind(nextCodePoint(query, i));
        m_query.push_back(c);
        hasLatinLetter = hasLatinLetter || (c >= U'a' && c <= U'z');
    }
    if (m_query.size() > size_t(kMaxPinyinQuery))
        return;
    for (size_t i = 0; i < m_query.size(); ++i) {
        const char32_t c = m_query[i];
        const quint64 bit = quint64(1) << i;
        if (c < 128) {
            m_asciiMasks[c] |= bit;
            continue;
        }
        auto it = std::find_if(m_otherMasks.begin(), m_otherMasks.end(), [c](const auto &p) { return p.first == c; });
        if (it == m_otherMasks.end())
            m_otherMasks.emplace_back(c, bit);
        else
            it->second |= bit;
    }
    // Pinyin is all Latin letters: a query without one cannot match by it, and
    // it skips the look-ups.
    if (hasLatinLetter)
        m_pinyin = pinyin;
    m_beginners = std::make_shared<std::vector<quint8>>(0x10000, quint8(0));
}

quint64 FindPattern::maskOf(char32_t folded) const
{
    if (folded < 128)
        return m_asciiMasks[folded];
    for (const auto &[c, mask] : m_otherMasks) {
        if (c == folded)
            return mask;
    }
    return 0;
}

bool FindPattern::matches(QStringView text) const
{
    if (m_query.empty() || text.isEmpty())
        return false;
    if (m_phone && m_phone->matches(text))
        return true;
    if (m_query.size() > size_t(kMaxPinyinQuery))
        return matchesAsSubstring(text);
    return matchesByPieces(text);
}

quint64 FindPattern::step(char32_t c, quint64 reached) const
{
    // The character spelling itself moves every reached position by one.
    quint64 next = (reached & maskOf(foldForFind(c))) << 1;
    if (m_pinyin) {
        const PinyinCache::Readings readings = m_pinyin->readingsOf(c);
        for (const std::string_view spelling : {readings.first, readings.second}) {
            // After t + 1 letters, `fits` holds the positions where the query
            // goes on with exactly those letters of the syllable.
            quint64 fits = reached;
            for (size_t t = 0; t < spelling.size() && fits; ++t) {
                fits &= m_asciiMasks[uchar(spelling[t])] >> t;
                next |= fits << (t + 1);
            }
        }
    }
    return next;
}

bool FindPattern::matchesByPieces(QStringView text) const
{
    const quint64 done = quint64(1) << m_query.size();
    std::vector<quint8> &beginners = *m_beginners;
    // Bit i: some run of characters ending just before the current one spells
    // the first i query characters. Bit 0 is always there: a run may start
    // at any character.
    quint64 reached = 1;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (reached == 1 && !QChar::isSurrogate(unit)) {
            // Nothing under way: most characters cannot start the query.
            quint8 &known = beginners[unit];
            if (known == 0)
                known = step(unit, 1) ? 2 : 1;
            if (known == 1) {
                ++i;
                continue;
            }
        }
        const quint64 next = step(nextCodePoint(text, i), reached);
        if (next & done)
            return true;
        reached = next | 1;
    }
    return false;
}

bool FindPattern::matchesAsSubstring(QStringView text) const
{
    std::vector<char32_t> folded;
    folded.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();)
        folded.push_back(foldForFind(nextCodePoint(text, i)));
    return std::search(folded.begin(), folded.end(), m_query.begin(), m_query.end()) != folded.end();
}
