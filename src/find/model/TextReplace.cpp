#include "find/model/TextReplace.h"

#include "find/model/TextFold.h"

#include <vector>

namespace {

// The folded code points of `text`, each with the UTF-16 offset it starts at
// (one more entry for the end).
struct Folded
{
    std::vector<char32_t> points;
    std::vector<qsizetype> offsets;
};

Folded folded(QStringView text)
{
    Folded result;
    result.points.reserve(size_t(text.size()));
    result.offsets.reserve(size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
        result.offsets.push_back(i);
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        result.points.push_back(foldForFind(c));
        i += length;
    }
    result.offsets.push_back(text.size());
    return result;
}

// The code-point index of the first match of `query` at or after `from`, or -1.
qsizetype findFrom(const Folded &text, const Folded &query, size_t from)
{
    const size_t n = text.points.size();
    const size_t m = query.points.size();
    if (m == 0 || m > n)
        return -1;
    for (size_t i = from; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m && text.points[i + k] == query.points[k])
            ++k;
        if (k == m)
            return qsizetype(i);
    }
    return -1;
}

} // namespace

namespace TextReplace {

bool contains(QStringView text, QStringView query)
{
    if (query.isEmpty())
        return false;
    return findFrom(folded(text), folded(query), 0) >= 0;
}

QString replaceAll(QStringView text, QStringView query, QStringView replacement, int *count)
{
    int replaced = 0;
    QString result;
    if (!query.isEmpty()) {
        const Folded t = folded(text);
        const Folded q = folded(query);
        size_t from = 0;
        qsizetype copiedTo = 0; // UTF-16 offset of the text not yet copied
        for (qsizetype at = findFrom(t, q, from); at >= 0; at = findFrom(t, q, from)) {
            const qsizetype start = t.offsets[size_t(at)];
            result += text.mid(copiedTo, start - copiedTo);
            result += replacement;
            from = size_t(at) + q.points.size();
            copiedTo = t.offsets[from];
            ++replaced;
        }
        if (replaced > 0)
            result += text.mid(copiedTo);
    }
    if (count)
        *count = replaced;
    return replaced > 0 ? result : text.toString();
}

} // namespace TextReplace
