#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

// The predefined roots, with the handle values the registry API gives them.
enum class RegistryRoot : quint32 {
    ClassesRoot = 0x80000000,
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
    Users = 0x80000003,
    CurrentConfig = 0x80000005,
};

// One value as the registry stores it. Text values carry what was stored,
// a terminating zero included when there is one; DWord values their number;
// values of any other type only their raw bytes.
struct RegistryValue
{
    enum Type : quint32 {
        None = 0,
        String = 1,
        ExpandString = 2,
        Binary = 3,
        DWord = 4,
        MultiString = 7,
        QWord = 11,
    };

    Type type = None;
    QString text;
    quint32 dword = 0;
    QByteArray data;

    static RegistryValue fromString(const QString &text);
    static RegistryValue fromDWord(quint32 value);
    static RegistryValue fromBytes(Type type, const QByteArray &data);
};

// Read-only access to registry values. query() returns nothing when the key
// cannot be opened (missing, or not readable by this user) or the value is not
// there. Key paths and value names compare case-insensitively.
class Registry
{
public:
    virtual ~Registry() = default;
    virtual std::optional<RegistryValue> query(RegistryRoot root, const QString &keyPath,
                                               const QString &valueName) const = 0;
};

// Values held in memory: what tests set up, and what the file reader fills.
class InMemoryRegistry : public Registry
{
public:
    void set(RegistryRoot root, const QString &keyPath, const QString &valueName, const RegistryValue &value);
    void set(RegistryRoot root, const QString &keyPath, const QString &valueName, const QString &text);
    // Makes the key refuse to open, as for a user without the rights to it.
    void denyAccess(RegistryRoot root, const QString &keyPath);
    void clear();
    bool isEmpty() const { return m_values.isEmpty(); }

    std::optional<RegistryValue> query(RegistryRoot root, const QString &keyPath,
                                       const QString &valueName) const override;

private:
    static QString keyOf(RegistryRoot root, const QString &keyPath);

    // key -> folded value name -> value; "" is the key's default value.
    QHash<QString, QHash<QString, RegistryValue>> m_values;
    QSet<QString> m_denied;
};
