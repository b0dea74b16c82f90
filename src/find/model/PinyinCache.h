#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

// The pinyin of single Han characters, as ICU's Han-Latin transliteration
// gives it, without tones and in lower case: 张 → "zhang". Where the reading
// has ü, a second spelling with v stands beside the one with u, as pinyin
// keyboards type it: 吕 → "lu" and "lv". A character ICU has no reading for,
// and every character that is not Han, has none.
//
// Each distinct character goes through ICU once, the first time it is asked
// for; after that a reading is an array look-up. The transliterator itself is
// made on the first Han character. Not thread-safe: one user-interface thread
// asks.
class PinyinCache
{
public:
    struct Readings
    {
        std::string_view first;  // empty: no reading
        std::string_view second; // the v spelling, or empty
    };

    PinyinCache();
    ~PinyinCache();
    PinyinCache(const PinyinCache &) = delete;
    PinyinCache &operator=(const PinyinCache &) = delete;

    // The cache the program's finds share.
    static PinyinCache &shared();

    Readings readingsOf(char32_t c)
    {
        if (c < kFirstHanCandidate)
            return {};
        Entry entry = c < 0x10000 ? m_bmp[c - kFirstHanCandidate] : m_beyondBmp.value(c);
        if (entry.first == 0)
            entry = learn(c);
        return {syllable(entry.first), syllable(entry.second)};
    }

private:
    // Nothing below the CJK radicals block is Han.
    static constexpr char32_t kFirstHanCandidate = 0x2E80;

    // Syllable numbers: 0 not yet asked, 1 none, n ≥ 2 m_syllables[n - 2].
    struct Entry
    {
        quint16 first = 0;
        quint16 second = 0;
    };

    Entry learn(char32_t c);
    quint16 syllableNumber(const std::string &spelling);
    std::string_view syllable(quint16 number) const
    {
        return number < 2 ? std::string_view() : std::string_view(m_syllables[number - 2]);
    }
    QString transliterate(char32_t c);

    std::vector<Entry> m_bmp;
    QHash<char32_t, Entry> m_beyondBmp;
    std::vector<std::string> m_syllables;
    QHash<QByteArray, quint16> m_syllableNumbers;
    struct HanLatin; // ICU's transliterator, made on first use
    std::unique_ptr<HanLatin> m_hanLatin;
};
