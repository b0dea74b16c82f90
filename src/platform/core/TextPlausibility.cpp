#include "platform/core/TextPlausibility.h"

#include <QChar>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// What a character is, as the model weighs it.
enum Kind : quint8 {
    Ascii,
    HanCommon,
    HanCommonOther, // common in Big5 or JIS X 0208, not in GB2312
    HanLevel2,
    HanOther,
    Kana,
    HangulCommon,
    HangulOther,
    LatinLetter,
    LatinUncommon,
    LatinRare,
    GreekLetter,
    GreekRare,
    CyrillicLetter,
    CyrillicOther,
    CyrillicRare,
    HebrewLetter,
    ArabicLetter,
    ArabicRare,
    OtherLetter,
    Mark,       // a mark of no script that any letter may carry
    MarkLatin,  // a combining accent, after Latin, Greek or Cyrillic letters
    MarkHebrew, // Hebrew points and accents
    MarkArabic, // Arabic vowel marks
    Punctuation,
    Symbol,
    Emoji,
    Bad,
    KindCount
};

// Beside the kind, a Chinese character's place in the two national sets.
constexpr quint8 kKindBits = 0x3F;
constexpr quint8 kSimplifiedOnly = 0x40; // in GB2312, not in Big5
constexpr quint8 kTraditionalOnly = 0x80; // in Big5, not in GB2312

// The scripts a word may change between.
enum Script : quint8 { NoScript, Latin, Greek, Cyrillic, Hebrew, Arabic, Han, KanaScript, Hangul, OtherScript };

// The bits each kind costs.
constexpr std::array<double, KindCount> kCost = {
    0,  // Ascii
    9,  // HanCommon
    11, // HanCommonOther
    13, // HanLevel2
    16, // HanOther
    7,  // Kana
    9,  // HangulCommon
    15, // HangulOther
    5,  // LatinLetter (in a word of Latin letters)
    9,  // LatinUncommon
    14, // LatinRare
    5,  // GreekLetter
    14, // GreekRare
    5,  // CyrillicLetter (Russian's; the letters of other languages are CyrillicOther)
    8,  // CyrillicOther
    14, // CyrillicRare
    6,  // HebrewLetter
    6,  // ArabicLetter
    14, // ArabicRare
    14, // OtherLetter
    14, // Mark
    8,  // MarkLatin (after a letter of its scripts; kLoneMark otherwise)
    8,  // MarkHebrew
    8,  // MarkArabic
    6,  // Punctuation
    10, // Symbol
    9,  // Emoji
    24, // Bad
};
constexpr double kLoneMark = 24;
constexpr double kCapitalAfterSmall = 10;
constexpr double kSymbolInWord = 6; // a sign glued to a letter
// An accented letter in a word that is a code rather than a word: digits
// glued to it (between spaces), or a capital after a small letter.
constexpr double kAccentInCode = 8;
constexpr double kLoneLetter = 4; // a word of one letter beyond ASCII
constexpr double kAccentedOnly = 12; // a Latin word of two or more accented letters and nothing else
constexpr double kTraditionalWithSimplified = 8; // in one word
constexpr double kHanNextToLatin = 7;
constexpr double kLoneHanInLatinWord = 6; // on top of kHanNextToLatin
constexpr double kHanToHangul = 8;
constexpr double kOtherChange = 20; // Latin, Greek, Cyrillic... in one word

Script scriptOf(Kind kind)
{
    switch (kind) {
    case HanCommon:
    case HanCommonOther:
    case HanLevel2:
    case HanOther:
        return Han;
    case Kana:
        return KanaScript;
    case HangulCommon:
    case HangulOther:
        return Hangul;
    case LatinLetter:
    case LatinUncommon:
    case LatinRare:
        return Latin;
    case GreekLetter:
    case GreekRare:
        return Greek;
    case CyrillicLetter:
    case CyrillicOther:
    case CyrillicRare:
        return Cyrillic;
    case HebrewLetter:
        return Hebrew;
    case ArabicLetter:
    case ArabicRare:
        return Arabic;
    case OtherLetter:
        return OtherScript;
    default:
        return NoScript;
    }
}

bool isCjk(Script s)
{
    return s == Han || s == KanaScript || s == Hangul;
}

// The cost of a change from one letter's script to the next one's inside a
// word (Latin next to Chinese is weighed by the runs, see add()).
double changeCost(Script from, Script to)
{
    if (from == to)
        return 0;
    if ((from == Han && to == KanaScript) || (from == KanaScript && to == Han))
        return 0;
    if (isCjk(from) && isCjk(to))
        return kHanToHangul;
    if ((from == Latin && isCjk(to)) || (isCjk(from) && to == Latin))
        return kHanNextToLatin;
    return kOtherChange;
}

void markRange(std::array<quint8, 0x10000> &kinds, char32_t first, char32_t last, Kind kind)
{
    for (char32_t u = first; u <= last; ++u)
        kinds[u] = kind;
}

// Calls `take` with each character a double-byte code gives for leads
// [firstLead, lastLead] and the trails that code uses (A1-FE, with
// `lowTrails` also 40-7E), as Qt's converter for that code reads them. A
// code the converter does not know gives none.
template <typename Take>
void forEachCharacter(const char *code, int firstLead, int lastLead, bool lowTrails, Take take)
{
    QStringDecoder probe(code);
    if (!probe.isValid())
        return;
    for (int lead = firstLead; lead <= lastLead; ++lead) {
        for (int trail = lowTrails ? 0x40 : 0xA1; trail <= 0xFE; ++trail) {
            if (trail > 0x7E && trail < 0xA1)
                continue;
            QStringDecoder decoder(code);
            const char pair[2] = {char(lead), char(trail)};
            const QString c = decoder.decode(QByteArrayView(pair, 2));
            if (!decoder.hasError() && c.size() == 1 && c[0] != QChar::ReplacementCharacter
                && !(c[0].unicode() >= 0xE000 && c[0].unicode() <= 0xF8FF))
                take(c[0].unicode());
        }
    }
}

// Marks as `kind` the characters of a code (as forEachCharacter reads them)
// whose kind is one of `over`.
void markFromCode(std::array<quint8, 0x10000> &kinds, const char *code, int firstLead, int lastLead,
                  bool lowTrails, Kind kind, std::initializer_list<Kind> over)
{
    forEachCharacter(code, firstLead, lastLead, lowTrails, [&](char16_t c) {
        if (std::find(over.begin(), over.end(), Kind(kinds[c])) != over.end())
            kinds[c] = kind;
    });
}

// The kind of every BMP character: Unicode's blocks first, then the lists of
// common characters of the national standards, read through Qt's own
// converters (GB2312 level 1 is rows B0-D7, level 2 rows D8-F7; Big5's level
// 1 leads A4-C6, level 2 C9-F9; JIS X 0208 in EUC-JP level 1 rows B0-CF,
// level 2 D0-F4; KS X 1001's Hangul in EUC-KR rows B0-C8).
std::unique_ptr<std::array<quint8, 0x10000>> buildKinds()
{
    auto table = std::make_unique<std::array<quint8, 0x10000>>();
    auto &kinds = *table;
    for (char32_t u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        Kind kind = OtherLetter;
        if (u < 0x80)
            kind = Ascii;
        else if (u < 0xA0 || (u >= 0xE000 && u <= 0xF8FF) || u >= 0xFFF0 || c.isSurrogate()
                 || c.category() == QChar::Other_NotAssigned || c.category() == QChar::Other_Control)
            kind = Bad;
        else if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
                 || c.category() == QChar::Mark_Enclosing)
            kind = Mark;
        else if (c.isPunct())
            kind = u >= 0x2000 ? Punctuation : Symbol; // a script's own signs are rare in lists
        else if (c.isSymbol() || c.isSpace() || c.isNumber())
            kind = Symbol;
        kinds[u] = kind;
    }
    // Letters by script; what is not a letter keeps its kind from above.
    const auto letters = [&](char32_t first, char32_t last, Kind kind) {
        for (char32_t u = first; u <= last; ++u) {
            if (QChar::isLetter(u))
                kinds[u] = kind;
        }
    };
    letters(0xC0, 0x24F, LatinRare);
    letters(0xC0, 0x17F, LatinLetter);
    // Latin Extended-A beyond the letters of the larger languages (Polish,
    // Czech, Slovak, Hungarian, Romanian, Turkish, Croatian, the Baltic
    // languages, French's œ): Esperanto's, Maltese's, Sami's, Welsh's.
    for (char32_t u : {0x108, 0x109, 0x10A, 0x10B, 0x11C, 0x11D, 0x120, 0x121, 0x124, 0x125, 0x126, 0x127,
                       0x128, 0x129, 0x12C, 0x12D, 0x132, 0x133, 0x134, 0x135, 0x138, 0x13F, 0x140, 0x149,
                       0x14A, 0x14B, 0x14E, 0x14F, 0x15C, 0x15D, 0x166, 0x167, 0x16C, 0x16D,
                       0x174, 0x175, 0x176, 0x177, 0x17F})
        kinds[u] = LatinUncommon;
    kinds[0xFF] = LatinUncommon; // ÿ
    letters(0x218, 0x21B, LatinLetter); // Romanian ș ț
    for (char32_t u : {0x1A0, 0x1A1, 0x1AF, 0x1B0})
        kinds[u] = LatinLetter; // Vietnamese ơ ư
    letters(0x250, 0x2AF, LatinRare);
    letters(0x1E00, 0x1EFF, LatinLetter);
    letters(0x370, 0x3FF, GreekRare);
    letters(0x386, 0x3CE, GreekLetter);
    letters(0x1F00, 0x1FFF, GreekRare);
    letters(0x400, 0x52F, CyrillicRare);
    letters(0x400, 0x45F, CyrillicOther);
    letters(0x490, 0x491, CyrillicOther);
    letters(0x410, 0x44F, CyrillicLetter);
    kinds[0x401] = kinds[0x451] = CyrillicLetter; // Ё ё
    letters(0x5D0, 0x5EA, HebrewLetter);
    letters(0x600, 0x6FF, ArabicRare);
    letters(0x621, 0x63A, ArabicLetter);
    letters(0x641, 0x64A, ArabicLetter);
    for (char32_t u : {0x67E, 0x686, 0x698, 0x6A9, 0x6AF, 0x6CC})
        kinds[u] = ArabicLetter; // Persian
    letters(0x3041, 0x30FF, Kana);
    kinds[0x30FC] = Kana; // the prolonged sound mark is a letter of its own there
    letters(0xAC00, 0xD7A3, HangulOther);
    letters(0x1100, 0x11FF, HangulOther);
    letters(0x3131, 0x318E, HangulOther);
    markRange(kinds, 0x3400, 0x4DBF, HanOther);
    markRange(kinds, 0x4E00, 0x9FFF, HanOther);
    markRange(kinds, 0xF900, 0xFAFF, HanOther);
    kinds[0x3007] = HanCommon; // 〇
    kinds[0xB7] = Punctuation; // the middle dot of transliterated names
    markRange(kinds, 0x2028, 0x205E, Symbol); // per mille, primes, and signs rarer still
    kinds[0x20AC] = Punctuation; // the euro sign is as common as a comma here
    markRange(kinds, 0xFF01, 0xFF5E, Punctuation); // full-width forms
    markRange(kinds, 0x3200, 0x33FF, Symbol); // enclosed and squared signs
    markRange(kinds, 0x2500, 0x259F, Bad); // box drawing and blocks: no list holds them
    for (char32_t u : {0x60C, 0x61B, 0x61F, 0x5BE})
        kinds[u] = Punctuation; // the Arabic comma, semicolon, question mark; the maqaf
    kinds[0xFFFD] = Bad;
    // Latin-1's signs stand alone in lists, but for a few.
    for (char32_t u = 0xA1; u <= 0xBF; ++u)
        kinds[u] = Symbol;
    kinds[0xAB] = kinds[0xBB] = kinds[0xB0] = Punctuation; // « » °
    // The accents of decomposed letters: the combining forms of the
    // precomposed letters European languages use.
    markRange(kinds, 0x300, 0x36F, Mark);
    markRange(kinds, 0x300, 0x30C, MarkLatin);
    for (char32_t u : {0x323, 0x326, 0x327, 0x328})
        kinds[u] = MarkLatin;
    // Hebrew's vowel points, not its cantillation accents (0591-05AF).
    markRange(kinds, 0x5B0, 0x5C7, MarkHebrew);
    for (char32_t u = 0x5B0; u <= 0x5C7; ++u) {
        if (!QChar::isMark(u))
            kinds[u] = Symbol;
    }
    markRange(kinds, 0x610, 0x61A, MarkArabic);
    markRange(kinds, 0x64B, 0x65F, MarkArabic);
    kinds[0x670] = MarkArabic;

    // GB2312 settles the characters it has; Big5 and JIS X 0208 those it
    // lacks (traditional and Japanese forms).
    markFromCode(kinds, "Big5", 0xC9, 0xF9, true, HanLevel2, {HanOther});
    markFromCode(kinds, "EUC-JP", 0xD0, 0xF4, false, HanLevel2, {HanOther});
    markFromCode(kinds, "Big5", 0xA4, 0xC6, true, HanCommonOther, {HanOther, HanLevel2});
    markFromCode(kinds, "EUC-JP", 0xB0, 0xCF, false, HanCommonOther, {HanOther, HanLevel2});
    markFromCode(kinds, "GB18030", 0xD8, 0xF7, false, HanLevel2, {HanOther, HanCommonOther});
    markFromCode(kinds, "GB18030", 0xB0, 0xD7, false, HanCommon, {HanOther, HanLevel2, HanCommonOther});
    markFromCode(kinds, "EUC-KR", 0xB0, 0xC8, false, HangulCommon, {HangulOther});
    std::vector<bool> inGb2312(0x10000), inBig5(0x10000);
    forEachCharacter("GB18030", 0xB0, 0xF7, false, [&](char16_t c) { inGb2312[c] = true; });
    forEachCharacter("Big5", 0xA4, 0xF9, true, [&](char16_t c) { inBig5[c] = true; });
    for (char32_t u = 0x3400; u < 0x10000; ++u) {
        if (inGb2312[u] && !inBig5[u])
            kinds[u] |= kSimplifiedOnly;
        else if (inBig5[u] && !inGb2312[u])
            kinds[u] |= kTraditionalOnly;
    }
    return table;
}

const std::array<quint8, 0x10000> &kinds()
{
    static const std::unique_ptr<std::array<quint8, 0x10000>> table = buildKinds();
    return *table;
}

Kind kindOfPair(char32_t u)
{
    if (u >= 0x1F000 && u <= 0x1FAFF)
        return Emoji;
    if (u >= 0x20000 && u <= 0x3FFFF)
        return HanOther;
    if (u >= 0xF0000)
        return Bad; // private use
    return OtherLetter;
}

bool isAsciiLetter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

void TextPlausibility::add(QStringView text)
{
    const auto &table = kinds();
    // The word being read: the script of its last letter, whether that
    // letter was small, its runs of Latin letters and of Chinese characters.
    Script last = NoScript;
    bool lastSmall = false;
    qsizetype latinRun = 0; // Latin letters in a row, ASCII or not
    qsizetype cjkRun = 0;
    qsizetype latinBeforeCjk = 0; // the Latin run just before the Chinese one
    bool wordHasAscii = false;
    qsizetype wordAccented = 0;
    qsizetype wordLetters = 0;
    qsizetype wordNonAscii = 0;
    // Chinese characters only the simplified (GB2312), only the traditional
    // set (Big5) has: one word rarely holds both.
    bool wordSimplified = false;
    bool wordTraditional = false;
    bool symbolBefore = false; // the character before was a sign beyond ASCII
    bool wordMixedCase = false; // a capital after a small letter
    // The token: letters and digits up to a space or a sign.
    bool tokenHasDigit = false;
    qsizetype tokenAccented = 0;

    const auto endCjkRun = [&](qsizetype latinAfter) {
        // One lone Chinese character in a Latin word: Jos茅, M眉ller.
        if (cjkRun == 1 && (latinBeforeCjk >= 2 || latinAfter >= 2 || (latinBeforeCjk && latinAfter)))
            m_cost += kLoneHanInLatinWord;
    };
    const auto endWord = [&] {
        if (cjkRun > 0)
            endCjkRun(0);
        if (wordAccented > 1 && !wordHasAscii)
            m_cost += kAccentedOnly;
        if (wordLetters == 1 && wordNonAscii == 1 && !isCjk(last))
            m_cost += kLoneLetter;
        if (wordSimplified && wordTraditional)
            m_cost += kTraditionalWithSimplified;
        if (wordMixedCase && wordAccented > 0)
            m_cost += kAccentInCode;
        last = NoScript;
        lastSmall = false;
        latinRun = cjkRun = latinBeforeCjk = 0;
        wordHasAscii = false;
        wordAccented = wordLetters = wordNonAscii = 0;
        wordSimplified = wordTraditional = wordMixedCase = false;
    };
    const auto endToken = [&] {
        if (tokenHasDigit && tokenAccented > 0)
            m_cost += kAccentInCode;
        tokenHasDigit = false;
        tokenAccented = 0;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        Kind kind;
        bool small = false;
        if (u < 0x80) {
            if (!isAsciiLetter(u)) {
                endWord();
                symbolBefore = false;
                if (u >= u'0' && u <= u'9')
                    tokenHasDigit = true;
                else
                    endToken();
                continue;
            }
            kind = LatinLetter;
            small = u >= u'a';
        } else {
            ++m_characters;
            if (u == QChar::ReplacementCharacter)
                ++m_unreadable;
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                kind = kindOfPair(QChar::surrogateToUcs4(u, text[++i].unicode()));
            } else {
                kind = Kind(table[u] & kKindBits);
                small = QChar::isLower(u);
                wordSimplified = wordSimplified || (table[u] & kSimplifiedOnly);
                wordTraditional = wordTraditional || (table[u] & kTraditionalOnly);
            }
            if (kind >= Mark && kind <= MarkArabic) {
                // A mark goes with the letter before it, or is out of place.
                const bool fits = (kind == MarkLatin && (last == Latin || last == Greek || last == Cyrillic))
                    || (kind == MarkHebrew && last == Hebrew) || (kind == MarkArabic && last == Arabic);
                m_cost += fits ? kCost[kind] : kLoneMark;
                continue;
            }
            m_cost += kCost[kind];
        }
        const Script script = scriptOf(kind);
        if (script == NoScript) {
            if (kind == Symbol && last != NoScript)
                m_cost += kSymbolInWord;
            endWord();
            endToken();
            symbolBefore = kind == Symbol;
            continue;
        }
        if (symbolBefore && last == NoScript)
            m_cost += kSymbolInWord;
        symbolBefore = false;
        if (last != NoScript) {
            m_cost += changeCost(last, script);
            if (script == last && !small && lastSmall && u >= 0x80 && QChar::isUpper(u))
                m_cost += kCapitalAfterSmall;
        }
        if (script == Latin) {
            if (cjkRun > 0) {
                // The Latin letters after a Chinese run are counted as they
                // come; a lone character followed by one is judged now.
                endCjkRun(1 + (i + 1 < text.size() && isAsciiLetter(text[i + 1].unicode())));
                cjkRun = 0;
                latinRun = 0;
            }
            ++latinRun;
            if (last == Latin && lastSmall && !small && (u < 0x80 || QChar::isUpper(u)))
                wordMixedCase = true;
            if (u < 0x80) {
                wordHasAscii = true;
            } else {
                ++wordAccented;
                ++tokenAccented;
            }
        } else if (isCjk(script)) {
            if (cjkRun == 0)
                latinBeforeCjk = last == Latin ? latinRun : 0;
            ++cjkRun;
            latinRun = 0;
        } else {
            if (cjkRun > 0)
                endCjkRun(0);
            cjkRun = 0;
            latinRun = 0;
        }
        ++wordLetters;
        wordNonAscii += u >= 0x80;
        last = script;
        lastSmall = small;
    }
    endWord();
    endToken();
}

bool utf8ReadingIsMorePlausible(const TextPlausibility &utf8, const TextPlausibility &gb18030)
{
    // Bytes whose GB18030 reading stumbles are no file of ours (our own
    // U+FFFD is bytes 84 31 A4 37, never valid UTF-8).
    if (gb18030.unreadable() > 0)
        return true;
    constexpr double kMargin = 10;
    return gb18030.cost() - utf8.cost() > kMargin;
}
