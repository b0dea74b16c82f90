#pragma once

#include "files/format/VCardProperty.h"
#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What one card of a vCard file gives: a contact, or a group of contacts.
struct VCardCardRead
{
    PackedRow row;       // the contact; null for a group and for a card holding nothing
    QString uid;         // its UID without "urn:uuid:", lower case; empty when none
    bool group = false;  // KIND:group, X-ADDRESSBOOKSERVER-KIND:group
    QString groupName;   // a group's FN (or N)
    QStringList members; // a group's MEMBER / X-ADDRESSBOOKSERVER-MEMBER, as UIDs
};

// Turns the properties of one card into a contact. Grouped properties are
// kept until the card ends, since an address book's label for a property
// (item1.X-ABLabel) may come after it.
//
// What fits a column fills it; whatever else the card says about the person
// (other instant-messaging addresses, nicknames, relations, role, gender,
// dates, social profiles, phonetic names, labelled fields) goes into 备注 as
// "名称: 值", so that nothing the card holds is lost.
class VCardCardReader
{
public:
    explicit VCardCardReader(QByteArray defaultCharset);
    VCardCardReader(const VCardCardReader &) = delete;
    VCardCardReader &operator=(const VCardCardReader &) = delete;
    ~VCardCardReader();

    void add(VCardProperty property);
    VCardCardRead finish();

private:
    class Contact;
    QByteArray m_defaultCharset;
    std::vector<VCardProperty> m_properties; // from the first grouped one on
    std::unique_ptr<Contact> m_contact;
};

// A UID or member reference as the groups match them.
QString normalisedVCardUid(const QString &uid);
