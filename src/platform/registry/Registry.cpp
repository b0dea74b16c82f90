#include "platform/registry/Registry.h"

RegistryValue RegistryValue::fromString(const QString &text)
{
    RegistryValue value;
    value.type = String;
    value.text = text;
    return value;
}

RegistryValue RegistryValue::fromDWord(quint32 number)
{
    RegistryValue value;
    value.type = DWord;
    value.dword = number;
    return value;
}

RegistryValue RegistryValue::fromBytes(Type type, const QByteArray &data)
{
    RegistryValue value;
    value.type = type;
    value.data = data;
    return value;
}

// "SOFTWARE\Microsoft\" and "software\microsoft" name the same key.
QString InMemoryRegistry::keyOf(RegistryRoot root, const QString &keyPath)
{
    QString path = keyPath.toCaseFolded();
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return QString::number(quint32(root), 16) + QLatin1Char('\\') + path;
}

void InMemoryRegistry::set(RegistryRoot root, const QString &keyPath, const QString &valueName,
                           const RegistryValue &value)
{
    m_values[keyOf(root, keyPath)].insert(valueName.toCaseFolded(), value);
}

void InMemoryRegistry::set(RegistryRoot root, const QString &keyPath, const QString &valueName,
                           const QString &text)
{
    set(root, keyPath, valueName, RegistryValue::fromString(text));
}

void InMemoryRegistry::denyAccess(RegistryRoot root, const QString &keyPath)
{
    m_denied.insert(keyOf(root, keyPath));
}

void InMemoryRegistry::clear()
{
    m_values.clear();
    m_denied.clear();
}

std::optional<RegistryValue> InMemoryRegistry::query(RegistryRoot root, const QString &keyPath,
                                                     const QString &valueName) const
{
    const QString key = keyOf(root, keyPath);
    if (m_denied.contains(key))
        return std::nullopt;
    const auto values = m_values.constFind(key);
    if (values == m_values.constEnd())
        return std::nullopt;
    const auto value = values->constFind(valueName.toCaseFolded());
    if (value == values->constEnd())
        return std::nullopt;
    return *value;
}
