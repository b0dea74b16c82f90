#include "contacts/model/NameFold.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <opencc/opencc.h>

#include <algorithm>
#include <exception>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The blocks of Han characters the table covers: the unified ideographs,
// extension A and the compatibility ideographs.
constexpr char16_t kHanBlocks[][2] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}};

} // namespace

QString NameFold::conversionConfigPath()
{
    QStringList candidates = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"opencc/t2s.json"_s);
    candidates << u"/usr/share/opencc/t2s.json"_s << u"/usr/local/share/opencc/t2s.json"_s;
    for (const QString &path : candidates)
        if (QFileInfo::exists(path))
            return path;
    return {};
}

const NameFold &NameFold::instance()
{
    static const NameFold *const fold = new NameFold;
    return *fold;
}

NameFold::NameFold()
{
    const QString config = conversionConfigPath();
    if (config.isEmpty())
        return;
    // Every character on a line of its own, converted in one call: a line
    // that comes back as one other character is a Traditional form.
    QString all;
    for (const auto &block : kHanBlocks)
        for (char32_t c = block[0]; c <= block[1]; ++c) {
            all.append(QChar(char16_t(c)));
            all.append(u'\n');
        }
    std::string converted;
    try {
        const opencc::SimpleConverter converter(config.toStdString());
        converted = converter.Convert(all.toStdString());
    } catch (const std::exception &) {
        return; // no conversion: width, case and spaces still fold
    }
    const QStringList lines = QString::fromStdString(converted).split(u'\n');
    qsizetype line = 0;
    for (const auto &block : kHanBlocks)
        for (char32_t c = block[0]; c <= block[1]; ++c, ++line) {
            if (line >= lines.size())
                return;
            const QString &to = lines[line];
            if (to.size() == 1 && to[0].unicode() != c)
                m_simplified[c] = to[0].unicode();
        }
    m_hasConversion = true;
}

QString NameFold::toSimplified(QStringView text) const
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (QChar c : text)
        *to++ = QChar(simplified(c.unicode()));
    return out;
}

QString NameFold::fold(QStringView name) const
{
    // Most names are Han characters or lower-case letters only, which
    // neither normalisation nor case folding changes.
    const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x4E00 && u <= 0x9FFF) || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    });
    if (plain)
        return toSimplified(name);
    // Compatibility normalisation turns full-width forms (and the
    // compatibility ideographs) into their ordinary characters.
    const QString normal = name.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(normal.size());
    for (QChar c : normal) {
        if (c.isSpace())
            continue;
        out.append(QChar(simplified(c.unicode())));
    }
    return out;
}
