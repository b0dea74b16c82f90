#include "files/format/VCardProperty.h"

#include <algorithm>

namespace {

// How a part of a line is written: parameters may hold separators inside
// double quotes, values behind a backslash (\n \N \\ \, \; \:; an unknown
// escape keeps its backslash).
enum class Protection { Quotes, Escapes };

// Splits `text` at each `separator` that is not protected (nowhere when there
// is none) and takes the quotes or escapes away. Parameters are split as
// bytes, values only as decoded text: a GBK character may hold the byte of a
// backslash.
template <typename Part, typename Text>
QList<Part> splitParts(Text text, std::optional<char16_t> separator, Protection protection)
{
    QList<Part> parts;
    Part part;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        if (protection == Protection::Quotes && c == u'"') {
            quoted = !quoted;
        } else if (protection == Protection::Escapes && c == u'\\' && i + 1 < text.size()) {
            const auto next = text[++i];
            if (next == u'n' || next == u'N') {
                part += decltype(c)(u'\n');
            } else if (next == u'\\' || next == u',' || next == u';' || next == u':') {
                part += next;
            } else {
                part += c;
                part += next;
            }
        } else if (separator && c == *separator && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

QList<QByteArray> splitOutsideQuotes(QByteArrayView text, char separator)
{
    return splitParts<QByteArray>(text, char16_t(separator), Protection::Quotes);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

qsizetype vCardValueColon(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

namespace {

// Whether `text` holds `word` (upper case ASCII) in any case. Only ASCII
// letters can match those of the word, whatever QByteArray::toUpper does to
// other bytes.
bool containsCaseless(QByteArrayView text, QByteArrayView word)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < word.size() && upper(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

// What QByteArray::trimmed takes away.
QByteArrayView trimmedView(QByteArrayView text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// ASCII with no lower case letter: what toUpper leaves as it is.
bool isUpperAscii(QByteArrayView text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return uchar(c) >= 0x80 || (c >= 'a' && c <= 'z'); });
}

// The names that nearly every card holds, kept as static text so that a
// million cards do not each allocate theirs.
QByteArray knownName(QByteArrayView name)
{
    static const QByteArray names[] = {
        QByteArrayLiteral("BEGIN"),   QByteArrayLiteral("END"),        QByteArrayLiteral("VERSION"),
        QByteArrayLiteral("PRODID"),  QByteArrayLiteral("UID"),        QByteArrayLiteral("N"),
        QByteArrayLiteral("FN"),      QByteArrayLiteral("NICKNAME"),   QByteArrayLiteral("TITLE"),
        QByteArrayLiteral("ORG"),     QByteArrayLiteral("TEL"),        QByteArrayLiteral("EMAIL"),
        QByteArrayLiteral("ADR"),     QByteArrayLiteral("BDAY"),       QByteArrayLiteral("URL"),
        QByteArrayLiteral("NOTE"),    QByteArrayLiteral("CATEGORIES"), QByteArrayLiteral("CLASS"),
        QByteArrayLiteral("X-QQ"),    QByteArrayLiteral("X-FONARO-FQQ"), QByteArrayLiteral("X-FONARO-ID-CARD"),
        QByteArrayLiteral("X-FONARO-BIRTHDAY"), QByteArrayLiteral("X-FONARO-FAMILY-NAME"),
        QByteArrayLiteral("X-FONARO-GIVEN-NAME"), QByteArrayLiteral("X-FONARO-PRIVATE"),
    };
    for (const QByteArray &known : names) {
        if (known.size() == name.size() && QByteArrayView(known) == name)
            return known;
    }
    return name.toByteArray();
}

// The same for the types of the usual properties.
QByteArray knownType(QByteArrayView type)
{
    static const QByteArray types[] = {
        QByteArrayLiteral("WORK"), QByteArrayLiteral("HOME"),     QByteArrayLiteral("CELL"),
        QByteArrayLiteral("VOICE"), QByteArrayLiteral("INTERNET"), QByteArrayLiteral("PREF"),
        QByteArrayLiteral("FAX"),  QByteArrayLiteral("OTHER"),
    };
    for (const QByteArray &known : types) {
        if (known.size() == type.size() && QByteArrayView(known) == type)
            return known;
    }
    return type.toByteArray();
}

// One parameter, trimmed: what a card reader looks at of it.
void readParameter(QByteArrayView param, VCardProperty &property)
{
    const qsizetype eq = param.indexOf('=');
    const QByteArrayView key = eq >= 0 ? trimmedView(param.first(eq)) : QByteArrayView();
    const QByteArrayView value = eq >= 0 ? trimmedView(param.sliced(eq + 1)) : param;
    const auto keyIs = [&key](QByteArrayView name) {
        return key.size() == name.size() && containsCaseless(key, name);
    };
    if (keyIs("ENCODING")) {
        property.encoding = value.toByteArray().toUpper();
    } else if (keyIs("VALUE")) {
        property.valueType = value.toByteArray().toUpper();
    } else if (keyIs("CHARSET")) {
        property.charset = value.toByteArray();
    } else if (keyIs("X-SERVICE-TYPE")) {
        property.serviceType = value.toByteArray();
    } else if (keyIs("TYPE") || key.isEmpty()) {
        const QByteArray upper = value.toByteArray().toUpper();
        if (key.isEmpty() && (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT")) {
            property.encoding = upper;
            return;
        }
        for (qsizetype from = 0;;) {
            const qsizetype comma = upper.indexOf(',', from);
            const qsizetype end = comma < 0 ? upper.size() : comma;
            property.types << knownType(trimmedView(QByteArrayView(upper).sliced(from, end - from)));
            if (comma < 0)
                break;
            from = comma + 1;
        }
    }
}

// A line whose parameters hold quotes, or whose name is not upper case
// ASCII: split outside the quotes, which are taken away.
bool parseQuotedVCardProperty(QByteArrayView line, qsizetype colon, VCardProperty &property)
{
    const QList<QByteArray> head = splitOutsideQuotes(line.first(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    property.group = dot >= 0 ? name.left(dot) : QByteArray();
    for (qsizetype i = 1; i < head.size(); ++i)
        readParameter(head[i].trimmed(), property);
    property.value = line.sliced(colon + 1);
    return true;
}

} // namespace

bool isQuotedPrintableLine(QByteArrayView line)
{
    const qsizetype colon = vCardValueColon(line);
    return colon > 0 && containsCaseless(line.first(colon), "QUOTED-PRINTABLE");
}

// The usual line, "NAME;TYPE=A,B:value" without quotes in its parameters,
// is read with views; anything else goes the general way.
bool parseVCardProperty(QByteArrayView line, VCardProperty &property)
{
    const qsizetype colon = vCardValueColon(line);
    if (colon <= 0)
        return false;
    const QByteArrayView head = line.first(colon);
    if (head.contains('"'))
        return parseQuotedVCardProperty(line, colon, property);
    qsizetype semicolon = head.indexOf(';');
    const QByteArrayView nameView = trimmedView(semicolon < 0 ? head : head.first(semicolon));
    if (!isUpperAscii(nameView))
        return parseQuotedVCardProperty(line, colon, property);
    const qsizetype dot = nameView.lastIndexOf('.');
    property.name = knownName(dot >= 0 ? nameView.sliced(dot + 1) : nameView);
    property.group = dot >= 0 ? nameView.first(dot).toByteArray() : QByteArray();
    while (semicolon >= 0) {
        const qsizetype from = semicolon + 1;
        semicolon = head.indexOf(';', from);
        const qsizetype end = semicolon < 0 ? head.size() : semicolon;
        readParameter(trimmedView(head.sliced(from, end - from)), property);
    }
    property.value = line.sliced(colon + 1);
    return true;
}

QByteArray quotedPrintableDecoded(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out += char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else if (value[i] == '=' && i + 1 == value.size()) {
            // a soft break at the very end of the value
        } else {
            out += value[i];
        }
    }
    return out;
}

QStringList vCardComponents(QStringView value, std::optional<char16_t> separator)
{
    // Most values hold no escape: their parts are split, not rebuilt.
    if (!value.contains(u'\\')) {
        QStringList parts;
        if (!separator) {
            parts << value.toString();
            return parts;
        }
        for (qsizetype from = 0;;) {
            const qsizetype at = value.indexOf(QChar(*separator), from);
            parts << value.sliced(from, (at < 0 ? value.size() : at) - from).toString();
            if (at < 0)
                return parts;
            from = at + 1;
        }
    }
    return splitParts<QString>(value, separator, Protection::Escapes);
}

QString vCardUnescaped(QStringView value)
{
    return value.contains(u'\\') ? vCardComponents(value, std::nullopt).first() : value.toString();
}

// The value as it is when it holds no escape (no copy is made).
QString vCardUnescaped(const QString &value)
{
    return value.contains(u'\\') ? vCardComponents(value, std::nullopt).first() : value;
}

QString joinedNonEmpty(const QStringList &parts, QStringView separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(separator);
}
