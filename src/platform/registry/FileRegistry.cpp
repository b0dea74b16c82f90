#include "platform/registry/FileRegistry.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

std::optional<RegistryRoot> rootNamed(QStringView name)
{
    static const struct {
        const char *longName;
        const char *shortName;
        RegistryRoot root;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", RegistryRoot::ClassesRoot},
        {"HKEY_CURRENT_USER", "HKCU", RegistryRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", "HKLM", RegistryRoot::LocalMachine},
        {"HKEY_USERS", "HKU", RegistryRoot::Users},
        {"HKEY_CURRENT_CONFIG", "HKCC", RegistryRoot::CurrentConfig},
    };
    for (const auto &entry : kRoots) {
        if (name.compare(QLatin1String(entry.longName), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(entry.shortName), Qt::CaseInsensitive) == 0)
            return entry.root;
    }
    return std::nullopt;
}

// A quoted name or text starting at `pos` (on the opening quote), with \\ and
// \" unescaped; `pos` ends after the closing quote.
std::optional<QString> readQuoted(QStringView line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return text;
        }
        if (c == QLatin1Char('\\') && pos + 1 < line.size()
            && (line[pos + 1] == QLatin1Char('\\') || line[pos + 1] == QLatin1Char('"')))
            ++pos;
        text += line[pos];
    }
    return std::nullopt;
}

std::optional<RegistryValue> readHexBytes(QStringView list, RegistryValue::Type type)
{
    QByteArray bytes;
    for (QStringView item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint byte = item.trimmed().toUInt(&ok, 16);
        if (!ok || byte > 0xff)
            return std::nullopt;
        bytes.append(char(byte));
    }
    return RegistryValue::fromBytes(type, bytes);
}

// The data after '=': "text", dword:XXXXXXXX, hex:.. or hex(N):..
std::optional<RegistryValue> readData(QStringView data)
{
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const std::optional<QString> text = readQuoted(data, pos);
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        return RegistryValue::fromString(*text);
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 8)
            return std::nullopt;
        return RegistryValue::fromDWord(number);
    }
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive))
        return readHexBytes(data.mid(4), RegistryValue::Binary);
    if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        const uint type = close > 4 ? data.mid(4, close - 4).toUInt(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        return readHexBytes(data.mid(close + 2), RegistryValue::Type(type));
    }
    return std::nullopt;
}

// Physical lines joined where a long hex list goes on after a trailing '\'.
QStringList logicalLines(const QString &text)
{
    QStringList lines;
    QString pending;
    const QStringList physical = text.split(QLatin1Char('\n'));
    for (const QString &raw : physical) {
        QString line = raw.trimmed();
        if (!pending.isEmpty()) {
            line = pending + line;
            pending.clear();
        }
        if (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('['))) {
            line.chop(1);
            pending = line;
            continue;
        }
        lines << line;
    }
    if (!pending.isEmpty())
        lines << pending;
    return lines;
}

struct Section
{
    RegistryRoot root;
    QString keyPath;
};

std::optional<Section> readSection(QStringView line)
{
    const QStringView inside = line.mid(1, line.size() - 2).trimmed();
    if (inside.startsWith(QLatin1Char('-'))) // a key deletion: nothing to read
        return std::nullopt;
    const qsizetype slash = inside.indexOf(QLatin1Char('\\'));
    const std::optional<RegistryRoot> root = rootNamed(slash < 0 ? inside : inside.left(slash));
    if (!root)
        return std::nullopt;
    return Section{*root, slash < 0 ? QString() : inside.mid(slash + 1).toString()};
}

void readValueLine(QStringView line, const Section &section, InMemoryRegistry &values)
{
    QString name;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        const std::optional<QString> quoted = readQuoted(line, pos);
        if (!quoted)
            return;
        name = *quoted;
    }
    const QStringView rest = line.mid(pos).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return;
    if (const std::optional<RegistryValue> value = readData(rest.mid(1).trimmed()))
        values.set(section.root, section.keyPath, name, *value);
}

} // namespace

bool parseRegistryText(const QString &text, InMemoryRegistry &values)
{
    const QStringList lines = logicalLines(text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text);
    qsizetype i = 0;
    while (i < lines.size() && lines[i].isEmpty())
        ++i;
    if (i == lines.size()
        || (lines[i] != QLatin1String("REGEDIT4")
            && lines[i] != QLatin1String("Windows Registry Editor Version 5.00")))
        return false;

    std::optional<Section> section;
    for (++i; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = readSection(line);
        else if (section)
            readValueLine(line, *section, values);
    }
    return true;
}

FileRegistry::FileRegistry(const QString &path)
    : m_path(path)
{
}

QString FileRegistry::configuredPath()
{
    const QSettings settings(QStringLiteral("Kontavo"), QStringLiteral("Fonaro"));
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/registry.reg");
    return settings.value(QStringLiteral("registry/file"), fallback).toString();
}

std::optional<RegistryValue> FileRegistry::query(RegistryRoot root, const QString &keyPath,
                                                 const QString &valueName) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt; // a file that cannot be read names no program
    InMemoryRegistry values;
    parseRegistryText(QString::fromUtf8(bytes), values);
    return values.query(root, keyPath, valueName);
}
