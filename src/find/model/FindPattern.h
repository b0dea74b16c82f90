#pragma once

#include "contacts/model/PhoneQuery.h"

#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PinyinCache;

// What a find looks for, and the test whether a cell's text holds it.
//
// Both the query and the text are compared in their folded form (see
// foldForFind: no case, no full-width/half-width difference). The text holds
// the query when a run of consecutive characters of the text spells it, each
// character spelling one piece of the query, in order, with nothing left over:
//  - any character spells itself (so a plain substring always matches);
//  - a Han character also spells any non-empty beginning of its pinyin
//    (PinyinCache): its initial letter, its full syllable, or anything between.
// So "zw", "zhw", "zhangw", "zwei" and "zhangwei" all find 张伟, "lv" and "lu"
// find 吕, "张w" finds 张伟 too, and "zhangwei" finds "张伟" inside "经理张伟先生";
// "zhangwe" still does (a beginning of the last syllable), but "hangwei" does
// not (a piece always starts a syllable) and neither does "zhangweii".
//
// The pieces are tracked as a set of reached query positions in one pass over
// the text, so a cell costs a few operations per character, without
// backtracking; characters that cannot begin the query are passed over with
// one table look-up. Queries longer than kMaxPinyinQuery characters match as plain
// folded substrings only.
//
// A query that is a phone number also matches the same number written
// otherwise (PhoneQuery): 13800138000 finds +86 138-0013-8000.
class FindPattern
{
public:
    static constexpr int kMaxPinyinQuery = 63;

    FindPattern() = default;
    // `pinyin` gives the Han characters' readings; without it only the text
    // itself matches.
    FindPattern(QStringView query, PinyinCache *pinyin);

    bool isEmpty() const { return m_query.empty(); }
    bool matches(QStringView text) const;

private:
    quint64 maskOf(char32_t folded) const;
    // The query positions reached after `c` from the positions `reached`.
    quint64 step(char32_t c, quint64 reached) const;
    bool matchesByPieces(QStringView text) const;
    bool matchesAsSubstring(QStringView text) const;

    std::vector<char32_t> m_query; // folded code points
    std::optional<PhoneQuery> m_phone;
    // Bit i set: query character i is the given one.
    std::array<quint64, 128> m_asciiMasks{};
    std::vector<std::pair<char32_t, quint64>> m_otherMasks;
    PinyinCache *m_pinyin = nullptr; // null when the query has no Latin letter
    // Per UTF-16 unit of the plane, learnt as the text shows them: 0 not yet
    // known, 1 cannot begin the query, 2 can. Shared by the copies of a pattern.
    std::shared_ptr<std::vector<quint8>> m_beginners;
};
