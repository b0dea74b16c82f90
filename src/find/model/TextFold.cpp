#include "find/model/TextFold.h"

#include "contacts/model/NameFold.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <memory>

namespace {

char32_t foldOne(char32_t c)
{
    // Width variants are the characters Unicode marks <wide> or <narrow>; their
    // decomposition is the ordinary form.
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    if (tag == QChar::Wide || tag == QChar::Narrow) {
        const QString plain = QChar::decomposition(c);
        if (!plain.isEmpty())
            c = plain.toUcs4().value(0, c);
    }
    return QChar::toCaseFolded(c);
}

using BmpTable = std::array<char16_t, 0x10000>;

std::unique_ptr<BmpTable> buildBmpTable()
{
    auto table = std::make_unique<BmpTable>();
    const NameFold &names = NameFold::instance();
    for (char32_t c = 0; c < 0x10000; ++c) {
        // Traditional characters find as their Simplified forms, so 张伟
        // finds 張偉 and 張偉 finds 张伟.
        const char32_t folded = foldOne(names.simplified(char16_t(c)));
        // Simple case folding and width forms of the plane stay inside it;
        // a character that would leave it is compared as it is.
        (*table)[c] = folded < 0x10000 ? char16_t(folded) : char16_t(c);
    }
    return table;
}

} // namespace

char32_t foldForFind(char32_t c)
{
    static const std::unique_ptr<BmpTable> bmp = buildBmpTable();
    if (c < 0x10000)
        return (*bmp)[c];
    return QChar::toCaseFolded(c);
}
