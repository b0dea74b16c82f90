#include "files/format/VCardProperty.h"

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

bool isQuotedPrintableLine(QByteArrayView line)
{
    const qsizetype colon = vCardValueColon(line);
    return colon > 0 && line.first(colon).toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

bool parseVCardProperty(QByteArrayView line, VCardProperty &property)
{
    const qsizetype colon = vCardValueColon(line);
    if (colon <= 0)
        return false;
    const QList<QByteArray> head = splitOutsideQuotes(line.first(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    property.group = dot >= 0 ? name.left(dot) : QByteArray();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        const QByteArray key = (eq >= 0 ? param.left(eq) : QByteArray()).trimmed().toUpper();
        const QByteArray value = (eq >= 0 ? param.mid(eq + 1) : param).trimmed();
        if (key == "ENCODING") {
            property.encoding = value.toUpper();
        } else if (key == "VALUE") {
            property.valueType = value.toUpper();
        } else if (key == "CHARSET") {
            property.charset = value;
        } else if (key == "X-SERVICE-TYPE") {
            property.serviceType = value;
        } else if (key == "TYPE" || key.isEmpty()) {
            const QByteArray upper = value.toUpper();
            if (key.isEmpty() && (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT")) {
                property.encoding = upper;
                continue;
            }
            for (const QByteArray &type : upper.split(','))
                property.types << type.trimmed();
        }
    }
    property.value = line.sliced(colon + 1).toByteArray();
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
    return splitParts<QString>(value, separator, Protection::Escapes);
}

QString vCardUnescaped(QStringView value)
{
    return vCardComponents(value, std::nullopt).first();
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
