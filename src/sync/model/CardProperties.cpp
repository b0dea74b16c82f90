#include "sync/model/CardProperties.h"

#include "files/format/VCardFolding.h"

namespace {

// Splits a value at the separators `sep` that no backslash escapes.
QStringList splitUnescaped(QStringView value, QChar sep)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value[++i];
        } else if (c == sep) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

// One logical line: its unfolded text and its original octets.
struct RawLine
{
    QByteArray unfolded;
    QByteArray raw;
};

std::vector<RawLine> unfoldLines(const QByteArray &bytes)
{
    std::vector<RawLine> lines;
    qsizetype start = -1; // where the current logical line began
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        qsizetype textEnd = end;
        if (textEnd > at && bytes[textEnd - 1] == '\r')
            --textEnd;
        const QByteArrayView piece = QByteArrayView(bytes).sliced(at, textEnd - at);
        if (!piece.isEmpty() && (piece[0] == ' ' || piece[0] == '\t') && !lines.empty()) {
            RawLine &last = lines.back();
            last.unfolded += piece.sliced(1);
            last.raw = bytes.sliced(start, textEnd - start);
        } else if (!piece.isEmpty()) {
            start = at;
            lines.push_back({piece.toByteArray(), piece.toByteArray()});
        }
        at = end + 1;
    }
    return lines;
}

} // namespace

QString CardProperty::text() const
{
    return CardProperties::unescape(value);
}

QStringList CardProperty::components() const
{
    QStringList parts = splitUnescaped(value, QLatin1Char(';'));
    for (QString &part : parts)
        part = CardProperties::unescape(part);
    return parts;
}

QStringList CardProperty::types() const
{
    QStringList result;
    const QStringList list = splitUnescaped(params, QLatin1Char(';'));
    for (const QString &param : list) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        QString values;
        if (eq < 0) {
            values = param; // vCard 2.1: ;WORK;VOICE
        } else if (param.left(eq).trimmed().compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
            values = param.mid(eq + 1);
        } else {
            continue;
        }
        values.remove(QLatin1Char('"'));
        for (const QString &v : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
            result.append(v.trimmed().toUpper());
    }
    return result;
}

bool CardProperty::hasType(QStringView type) const
{
    for (const QString &t : types())
        if (t == type)
            return true;
    return false;
}

bool CardProperties::parse(const QByteArray &bytes, CardProperties &out)
{
    out.m_properties.clear();
    bool begun = false;
    bool ended = false;
    for (RawLine &line : unfoldLines(bytes)) {
        const QString text = QString::fromUtf8(line.unfolded);
        // The ':' that ends name and parameters is the first outside quotes.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('"'))
                quoted = !quoted;
            else if (text[i] == QLatin1Char(':') && !quoted) {
                colon = i;
                break;
            }
        }
        const QString head = colon < 0 ? text : text.left(colon);
        CardProperty property;
        property.value = colon < 0 ? QString() : text.mid(colon + 1);
        const qsizetype semicolon = head.indexOf(QLatin1Char(';'));
        QString name = semicolon < 0 ? head : head.left(semicolon);
        property.params = semicolon < 0 ? QString() : head.mid(semicolon + 1);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            property.group = name.left(dot);
            name = name.mid(dot + 1);
        }
        property.name = name.trimmed().toUpper();
        if (!begun) {
            if (property.name == QLatin1String("BEGIN") && property.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0)
                begun = true;
            continue;
        }
        if (property.name == QLatin1String("END") && property.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            ended = true;
            break;
        }
        property.raw = std::move(line.raw);
        out.m_properties.push_back(std::move(property));
    }
    if (!ended)
        out.m_properties.clear();
    return ended;
}

QByteArray CardProperties::toBytes() const
{
    QByteArray out = "BEGIN:VCARD\r\n";
    for (const CardProperty &p : m_properties) {
        if (!p.raw.isEmpty()) {
            out += p.raw;
            out += "\r\n";
            continue;
        }
        QString line;
        if (!p.group.isEmpty())
            line = p.group + QLatin1Char('.');
        line += p.name;
        if (!p.params.isEmpty())
            line += QLatin1Char(';') + p.params;
        line += QLatin1Char(':') + p.value;
        appendFoldedVCardLine(out, line.toUtf8());
    }
    out += "END:VCARD\r\n";
    return out;
}

int CardProperties::find(QStringView name, int from) const
{
    for (int i = std::max(from, 0); i < int(m_properties.size()); ++i)
        if (m_properties[i].name == name)
            return i;
    return -1;
}

QString CardProperties::uid() const
{
    const int i = find(u"UID");
    return i < 0 ? QString() : m_properties[i].text().trimmed();
}

void CardProperties::setValue(int index, const QString &value)
{
    CardProperty &p = m_properties.at(index);
    if (p.value == value && !p.raw.isEmpty())
        return;
    p.value = value;
    p.raw.clear();
}

void CardProperties::append(const QString &name, const QString &params, const QString &value)
{
    CardProperty p;
    p.name = name;
    p.params = params;
    p.value = value;
    m_properties.push_back(std::move(p));
}

void CardProperties::remove(int index)
{
    m_properties.erase(m_properties.begin() + index);
}

QString CardProperties::escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char(','))
            out += QLatin1String("\\,");
        else if (c == QLatin1Char(';'))
            out += QLatin1String("\\;");
        else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString CardProperties::unescape(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return out;
}
