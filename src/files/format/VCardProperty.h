#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One property line of a vCard after unfolding: "[group.]NAME;params:value",
// and the pieces its value is made of.
struct VCardProperty
{
    QByteArray group;        // upper case ("ITEM1"), empty when none
    QByteArray name;         // upper case, without the group
    QList<QByteArray> types; // TYPE values and bare 2.1 parameters, upper case
    QByteArray encoding;     // upper case
    QByteArray charset;
    QByteArray valueType;    // VALUE=..., upper case
    QByteArray serviceType;  // X-SERVICE-TYPE=... (an instant-messaging service), as written
    QByteArrayView value;    // raw, still encoded: in the line it was read from, or in `held`
    QByteArray held;

    // Keeps the value past its line, which the reader reuses for the next.
    void hold()
    {
        held = value.toByteArray();
        value = held;
    }
};

// False when the line has no name and value.
bool parseVCardProperty(QByteArrayView line, VCardProperty &property);

// Index of the colon that ends the name and parameters; quoted parameter
// values may hold colons.
qsizetype vCardValueColon(QByteArrayView line);

// True when the line's parameters name QUOTED-PRINTABLE.
bool isQuotedPrintableLine(QByteArrayView line);

// A QUOTED-PRINTABLE value whose soft line breaks are already joined.
QByteArray quotedPrintableDecoded(QByteArrayView value);

// The components of a structured value, split at each unescaped `separator`
// (nowhere when there is none) and unescaped (\n \N \\ \, \; \:).
QStringList vCardComponents(QStringView value, std::optional<char16_t> separator);
QString vCardUnescaped(QStringView value);
QString vCardUnescaped(const QString &value);

QString joinedNonEmpty(const QStringList &parts, QStringView separator);
