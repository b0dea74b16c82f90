#include "find/model/PinyinCache.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

namespace {

// U+0308 COMBINING DIAERESIS, what ü becomes in canonical decomposition.
constexpr char16_t kCombiningDiaeresis = 0x0308;

// The syllable's two spellings from the toned Latin form: tones and other
// marks dropped; ü as u in the first and as v in the second (empty when there
// is no ü). Only the first word counts: a character never has more than one
// syllable, and ICU gives a few rare ones two.
std::pair<std::string, std::string> spellingsOf(const QString &toned)
{
    const QString decomposed = toned.normalized(QString::NormalizationForm_D);
    std::string plain;
    std::string withV;
    bool hadUmlaut = false;
    for (const QChar ch : decomposed) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\'' || c == u'-') {
            if (!plain.empty())
                break;
        } else if (c >= u'a' && c <= u'z') {
            plain.push_back(char(c));
            withV.push_back(char(c));
        } else if (c >= u'A' && c <= u'Z') {
            plain.push_back(char(c - u'A' + u'a'));
            withV.push_back(char(c - u'A' + u'a'));
        } else if (c == kCombiningDiaeresis && !withV.empty() && withV.back() == 'u') {
            // In the decomposition the diaeresis follows its u directly.
            withV.back() = 'v';
            hadUmlaut = true;
        }
        // Tone marks and anything else are dropped.
    }
    if (!hadUmlaut)
        withV.clear();
    return {plain, withV};
}

} // namespace

struct PinyinCache::HanLatin
{
    // Null when ICU has no Han-Latin data: find then still matches the text
    // itself; only the pinyin is missing.
    std::unique_ptr<icu::Transliterator> transliterator;
};

PinyinCache::PinyinCache() : m_bmp(0x10000 - kFirstHanCandidate) {}

PinyinCache::~PinyinCache() = default;

PinyinCache &PinyinCache::shared()
{
    static PinyinCache cache;
    return cache;
}

QString PinyinCache::transliterate(char32_t c)
{
    if (!m_hanLatin) {
        m_hanLatin = std::make_unique<HanLatin>();
        UErrorCode status = U_ZERO_ERROR;
        m_hanLatin->transliterator.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_hanLatin->transliterator.reset();
    }
    if (!m_hanLatin->transliterator)
        return {};
    icu::UnicodeString text{UChar32(c)};
    m_hanLatin->transliterator->transliterate(text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

quint16 PinyinCache::syllableNumber(const std::string &spelling)
{
    if (spelling.empty())
        return 1;
    const QByteArray key = QByteArray::fromStdString(spelling);
    if (const auto it = m_syllableNumbers.constFind(key); it != m_syllableNumbers.constEnd())
        return it.value();
    m_syllables.push_back(spelling);
    const auto number = quint16(m_syllables.size() + 1);
    m_syllableNumbers.insert(key, number);
    return number;
}

PinyinCache::Entry PinyinCache::learn(char32_t c)
{
    Entry entry{1, 1};
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status)) {
        const auto [plain, withV] = spellingsOf(transliterate(c));
        entry.first = syllableNumber(plain);
        entry.second = syllableNumber(withV);
    }
    if (c < 0x10000)
        m_bmp[c - kFirstHanCandidate] = entry;
    else
        m_beyondBmp.insert(c, entry);
    return entry;
}
