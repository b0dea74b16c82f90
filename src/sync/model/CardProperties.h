#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One content line of a vCard as a server sent it: group, name, parameters
// and value, with the line's original octets (folding included) kept, so a
// property nobody changed goes back to the server byte for byte: photos,
// extra phones, IM addresses and properties this program has never heard of.
struct CardProperty
{
    QString group;  // "item1" of "item1.TEL", else empty
    QString name;   // upper case: "TEL", "X-SOCIALPROFILE"
    QString params; // as written after the name, without the leading ';' ("TYPE=CELL")
    QString value;  // the raw value, still escaped
    QByteArray raw; // the original line without its final CR LF; empty once changed

    // The value of a single text value, unescaped (\n \, \; \\).
    QString text() const;
    // The value's ';'-separated components, each unescaped.
    QStringList components() const;
    // The TYPE parameter's values in upper case, from TYPE=a,b, TYPE="a,b",
    // repeated TYPE= and vCard 2.1's bare ";WORK".
    QStringList types() const;
    bool hasType(QStringView type) const;
};

// A whole vCard as a list of properties between BEGIN:VCARD and END:VCARD
// (those two are not in the list). Reading unfolds lines and splits each at
// the first ':' outside a quoted parameter; it never drops a line it does not
// understand. Writing puts unchanged properties back as they came and folds
// changed ones at 75 octets without cutting a UTF-8 character.
class CardProperties
{
public:
    // False when the bytes hold no BEGIN:VCARD ... END:VCARD.
    static bool parse(const QByteArray &bytes, CardProperties &out);
    QByteArray toBytes() const;

    std::vector<CardProperty> &properties() { return m_properties; }
    const std::vector<CardProperty> &properties() const { return m_properties; }

    // Index of the first property named `name` (upper case) from `from`, or -1.
    int find(QStringView name, int from = 0) const;
    QString uid() const;

    // Sets the value (already escaped) of property `index`, keeping its group
    // and parameters.
    void setValue(int index, const QString &value);
    // Appends a new property at the end of the card.
    void append(const QString &name, const QString &params, const QString &value);
    void remove(int index);

    // Escapes text for a text value (\\ \, \; \n).
    static QString escape(QStringView text);
    static QString unescape(QStringView value);

private:
    std::vector<CardProperty> m_properties;
};
