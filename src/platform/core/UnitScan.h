#pragma once

#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding the next delimiter in a file's text. The readers look for one
// after every field, and most fields are a few units long, so the search is
// inline and looks at eight units at a time; Qt's indexOf costs more in
// getting there than in searching so few.

// The index of the first unit at or after `from` that is one of the `N`
// units `wanted`, or text.size() when there is none.
template<int N>
inline qsizetype findAnyUnit(QStringView text, qsizetype from, const char16_t (&wanted)[N])
{
    const char16_t *const begin = text.utf16();
    const char16_t *p = begin + from;
    const char16_t *const end = begin + text.size();
    auto isWanted = [&wanted](char16_t u) {
        for (char16_t w : wanted) {
            if (u == w)
                return true;
        }
        return false;
    };
#if defined(__SSE2__)
    __m128i needles[N];
    for (int i = 0; i < N; ++i)
        needles[i] = _mm_set1_epi16(short(wanted[i]));
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_cmpeq_epi16(units, needles[0]);
        for (int i = 1; i < N; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, needles[i]));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return (p - begin) + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p < end; ++p) {
        if (isWanted(*p))
            return p - begin;
    }
    return text.size();
}

inline qsizetype findUnit(QStringView text, qsizetype from, char16_t wanted)
{
    const char16_t units[1] = {wanted};
    return findAnyUnit(text, from, units);
}
