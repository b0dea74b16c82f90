#include "files/format/VCardCard.h"

#include "files/format/ContactDate.h"
#include "files/format/ContactFields.h"
#include "files/format/ImportedContact.h"
#include "files/format/PersonName.h"
#include "files/format/TransferText.h"

#include <QHash>

namespace {

using namespace ContactField;

// An address book's own label ("_$!<Anniversary>!$_") in words; a label the
// user typed stays as typed.
QString labelText(const QString &label)
{
    QString word = label.trimmed();
    if (word.startsWith(QLatin1String("_$!<")) && word.endsWith(QLatin1String(">!$_")))
        word = word.mid(4, word.size() - 8);
    static const QHash<QString, QString> known{
        {QStringLiteral("anniversary"), QStringLiteral("纪念日")}, {QStringLiteral("other"), QStringLiteral("其他")},
        {QStringLiteral("homepage"), QStringLiteral("主页")},     {QStringLiteral("mother"), QStringLiteral("母亲")},
        {QStringLiteral("father"), QStringLiteral("父亲")},       {QStringLiteral("parent"), QStringLiteral("父母")},
        {QStringLiteral("brother"), QStringLiteral("兄弟")},      {QStringLiteral("sister"), QStringLiteral("姐妹")},
        {QStringLiteral("child"), QStringLiteral("子女")},        {QStringLiteral("friend"), QStringLiteral("朋友")},
        {QStringLiteral("spouse"), QStringLiteral("配偶")},       {QStringLiteral("partner"), QStringLiteral("伴侣")},
        {QStringLiteral("assistant"), QStringLiteral("助理")},    {QStringLiteral("manager"), QStringLiteral("经理")},
    };
    return known.value(word.toLower(), word);
}

// Android's relation kinds, by the number its X-ANDROID-CUSTOM line gives.
QString androidRelation(int kind)
{
    static const char16_t *const kinds[] = {u"关系", u"助理", u"兄弟", u"子女", u"同居伴侣", u"父亲", u"朋友", u"经理",
                                            u"母亲", u"父母", u"伴侣", u"介绍人", u"亲属", u"姐妹", u"配偶"};
    return kind > 0 && kind < int(std::size(kinds)) ? QString::fromUtf16(kinds[kind]) : QStringLiteral("关系");
}

QString genderText(const QString &value)
{
    const QStringList parts = vCardComponents(value, u';');
    const QString sex = parts.value(0).trimmed().toUpper();
    static const QHash<QString, QString> words{{QStringLiteral("M"), QStringLiteral("男")},
                                               {QStringLiteral("F"), QStringLiteral("女")},
                                               {QStringLiteral("O"), QStringLiteral("其他")},
                                               {QStringLiteral("N"), QStringLiteral("无")},
                                               {QStringLiteral("U"), QStringLiteral("未知")}};
    const QString word = words.value(sex, parts.value(0).trimmed());
    return joinedNonEmpty({word, parts.value(1).trimmed()}, u" ");
}

// The instant-messaging services named by their own properties.
const QHash<QByteArray, QString> &imProperties()
{
    static const QHash<QByteArray, QString> names{
        {"X-AIM", QStringLiteral("AIM")},         {"X-ICQ", QStringLiteral("ICQ")},
        {"X-JABBER", QStringLiteral("Jabber")},   {"X-MSN", QStringLiteral("MSN")},
        {"X-YAHOO", QStringLiteral("Yahoo")},     {"X-SKYPE", QStringLiteral("Skype")},
        {"X-SKYPE-USERNAME", QStringLiteral("Skype")}, {"X-GOOGLE-TALK", QStringLiteral("Google Talk")},
        {"X-GTALK", QStringLiteral("Google Talk")}, {"X-WECHAT", QStringLiteral("微信")},
    };
    return names;
}

// What other address books keep in properties of their own, by the name
// they go under in 备注; dates among them are read as dates.
struct NamedProperty
{
    const char16_t *label;
    bool date;
};
const QHash<QByteArray, NamedProperty> &namedProperties()
{
    static const QHash<QByteArray, NamedProperty> names{
        {"X-MS-IMADDRESS", {u"即时通讯", false}},        {"X-KADDRESSBOOK-X-IMADDRESS", {u"即时通讯", false}},
        {"X-ASSISTANT", {u"助理", false}},               {"X-EVOLUTION-ASSISTANT", {u"助理", false}},
        {"X-KADDRESSBOOK-X-ASSISTANTSNAME", {u"助理", false}}, {"X-MANAGER", {u"经理", false}},
        {"X-EVOLUTION-MANAGER", {u"经理", false}},        {"X-KADDRESSBOOK-X-MANAGERSNAME", {u"经理", false}},
        {"X-SPOUSE", {u"配偶", false}},                  {"X-EVOLUTION-SPOUSE", {u"配偶", false}},
        {"X-KADDRESSBOOK-X-SPOUSENAME", {u"配偶", false}}, {"X-EVOLUTION-ANNIVERSARY", {u"纪念日", true}},
        {"X-KADDRESSBOOK-X-ANNIVERSARY", {u"纪念日", true}}, {"X-KADDRESSBOOK-X-PROFESSION", {u"职业", false}},
    };
    return names;
}

QString phoneticLabel(const QByteArray &name)
{
    if (name == "X-PHONETIC-FIRST-NAME")
        return QStringLiteral("名的读音");
    if (name == "X-PHONETIC-LAST-NAME")
        return QStringLiteral("姓的读音");
    if (name == "X-PHONETIC-MIDDLE-NAME")
        return QStringLiteral("中间名的读音");
    if (name == "X-PHONETIC-ORG")
        return QStringLiteral("单位的读音");
    return QStringLiteral("读音 (%1)").arg(QString::fromLatin1(name.mid(11)));
}

class CardContact
{
public:
    CardContact(const QByteArray &defaultCharset, const QHash<QByteArray, QString> &labels)
        : m_defaultCharset(defaultCharset), m_labels(labels)
    {
    }

    void read(const VCardProperty &p);
    VCardCardRead finish();

private:
    QString text(const VCardProperty &p) const;
    QString labelOf(const VCardProperty &p) const
    {
        return p.group.isEmpty() ? QString() : labelText(m_labels.value(p.group));
    }
    void readTel(const VCardProperty &p, QString number);
    void readAddress(const QStringList &c);
    void readImpp(const VCardProperty &p, const QString &address);
    void readAndroidCustom(const QStringList &c);
    void note(const QString &label, const QString &value)
    {
        if (!value.trimmed().isEmpty())
            m_contact.addNote(label, value);
    }

    const QByteArray &m_defaultCharset;
    const QHash<QByteArray, QString> &m_labels;
    QByteArray m_version;
    ImportedContact m_contact;
    QString m_fullName;
    QString m_label; // LABEL: an address as printed
    QStringList m_untypedNumbers;
    QStringList m_untypedLabels;
    QStringList m_nicknames;
    QString m_ownFamily; // the list's own name cells, where N differs from them
    QString m_ownGiven;
    bool m_hasOwnName = false;
    VCardCardRead m_read;
    bool m_hasName = false;
};

QString CardContact::text(const VCardProperty &p) const
{
    QString decoded;
    if (p.encoding == "QUOTED-PRINTABLE")
        decoded = decodeCharset(quotedPrintableDecoded(p.value), p.charset);
    else
        decoded = decodeCharset(p.value, p.charset.isEmpty() ? m_defaultCharset : p.charset);
    // A QP value carries its line breaks as =0D=0A.
    if (decoded.contains(QLatin1Char('\r'))) {
        decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return decoded;
}

void CardContact::read(const VCardProperty &p)
{
    if (p.encoding == "B" || p.encoding == "BASE64")
        return;
    const QString value = text(p);
    const QByteArray &n = p.name;
    const QString label = labelOf(p);
    if (n == "VERSION") {
        m_version = p.value.trimmed();
    } else if (n == "N") {
        const QStringList c = vCardComponents(value, u';');
        const QString given = joinedNonEmpty({c.value(1), c.value(2)}, u" ");
        if (!c.value(0).isEmpty() || !given.isEmpty()) {
            m_contact.offer(FamilyName, c.value(0), QStringLiteral("姓名"));
            m_contact.offer(GivenName, given, QStringLiteral("姓名"));
            m_hasName = true;
            if (m_read.groupName.isEmpty())
                m_read.groupName = joinPersonName(c.value(0), given);
        }
        // "Dr.", "Jr.": the list has no column for them.
        note(QStringLiteral("姓名前缀"), c.value(3));
        note(QStringLiteral("姓名后缀"), c.value(4));
    } else if (n == "NICKNAME" || n == "X-EPOCSECONDNAME") {
        m_nicknames << vCardUnescaped(value);
    } else if (n == "X-FONARO-FAMILY-NAME") {
        m_ownFamily = vCardUnescaped(value);
        m_hasOwnName = true;
    } else if (n == "X-FONARO-GIVEN-NAME") {
        m_ownGiven = vCardUnescaped(value);
        m_hasOwnName = true;
    } else if (n == "FN") {
        if (m_fullName.isEmpty())
            m_fullName = vCardUnescaped(value);
    } else if (n == "TITLE") {
        m_contact.offer(JobTitle, vCardUnescaped(value));
    } else if (n == "ROLE") {
        note(QStringLiteral("角色"), vCardUnescaped(value));
    } else if (n == "ORG") {
        m_contact.offer(Employer, joinedNonEmpty(vCardComponents(value, u';'), u" "));
    } else if (n == "TEL") {
        readTel(p, vCardUnescaped(value));
    } else if (n == "EMAIL") {
        m_contact.offer(Email, vCardUnescaped(value), label);
    } else if (n == "ADR") {
        readAddress(vCardComponents(value, u';'));
    } else if (n == "LABEL") {
        if (m_label.isEmpty())
            m_label = vCardUnescaped(value).trimmed();
    } else if (n == "BDAY") {
        m_contact.offer(Birthday, normalisedContactDate(vCardUnescaped(value)), QStringLiteral("生日"));
    } else if (n == "X-FONARO-BIRTHDAY") {
        m_contact.set(Birthday, vCardUnescaped(value)); // the list's own text over its BDAY form
    } else if (n == "ANNIVERSARY" || n == "X-ANNIVERSARY") {
        note(QStringLiteral("纪念日"), normalisedContactDate(vCardUnescaped(value)));
    } else if (n == "X-ABDATE") {
        note(label.isEmpty() ? QStringLiteral("日期") : label, normalisedContactDate(vCardUnescaped(value)));
    } else if (n == "X-ABRELATEDNAMES") {
        note(label.isEmpty() ? QStringLiteral("关系") : label, vCardUnescaped(value));
    } else if (n == "RELATED") {
        note(p.types.isEmpty() ? QStringLiteral("关系") : labelText(QString::fromLatin1(p.types.first())),
             vCardUnescaped(value));
    } else if (n == "GENDER" || n == "X-GENDER") {
        note(QStringLiteral("性别"), genderText(value));
    } else if (n == "X-SOCIALPROFILE") {
        const QString service = p.types.isEmpty() ? QString() : QString::fromLatin1(p.types.first()).toLower();
        note(service.isEmpty() ? QStringLiteral("社交资料") : QStringLiteral("社交资料 (%1)").arg(service),
             vCardUnescaped(value));
    } else if (n.startsWith("X-PHONETIC-")) {
        note(phoneticLabel(n), vCardUnescaped(value));
    } else if (n == "URL") {
        m_contact.offer(WebAddress, vCardUnescaped(value), label);
    } else if (n == "X-QQ") {
        m_contact.offer(Qq, vCardUnescaped(value));
    } else if (n == "IMPP") {
        readImpp(p, vCardUnescaped(value).trimmed());
    } else if (imProperties().contains(n)) {
        note(QStringLiteral("即时通讯 (%1)").arg(imProperties().value(n)), vCardUnescaped(value));
    } else if (const auto named = namedProperties().constFind(n); named != namedProperties().constEnd()) {
        const QString text = vCardUnescaped(value);
        note(QString::fromUtf16(named->label), named->date ? normalisedContactDate(text) : text);
    } else if (n == "X-ANDROID-CUSTOM") {
        readAndroidCustom(vCardComponents(value, u';'));
    } else if (n == "NOTE") {
        m_contact.offer(Notes, vCardUnescaped(value));
    } else if (n == "CATEGORIES") {
        m_contact.offer(Category, vCardUnescaped(value));
    } else if (n == "CLASS" || n == "X-CLASS") {
        const QString level = vCardUnescaped(value).trimmed().toUpper();
        if ((level == u"PRIVATE" || level == u"CONFIDENTIAL") && m_contact.isEmpty(Private))
            m_contact.set(Private, QStringLiteral("私"));
    } else if (n == "X-FONARO-PRIVATE") {
        m_contact.set(Private, vCardUnescaped(value));
    } else if (n == "X-FONARO-FQQ") {
        m_contact.offer(Fqq, vCardUnescaped(value));
    } else if (n == "X-FONARO-ID-CARD") {
        m_contact.offer(IdCard, vCardUnescaped(value));
    } else if (n == "UID") {
        m_read.uid = normalisedVCardUid(vCardUnescaped(value));
    } else if (n == "KIND" || n == "X-ADDRESSBOOKSERVER-KIND") {
        m_read.group = vCardUnescaped(value).trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
    } else if (n == "MEMBER" || n == "X-ADDRESSBOOKSERVER-MEMBER") {
        m_read.members << normalisedVCardUid(vCardUnescaped(value));
    } else if (!label.isEmpty() && n != "X-ABLABEL" && n.startsWith("X-")) {
        // A field the user made and named in the address book.
        note(label, vCardUnescaped(value));
    }
}

void CardContact::readTel(const VCardProperty &p, QString number)
{
    // A 4.0 number may be written as a tel: address.
    const bool uri = p.valueType == "URI" || m_version.startsWith('4');
    if (uri && number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        number = number.mid(4);
    const auto has = [&](const char *type) { return p.types.contains(QByteArray(type)); };
    const QString label = labelOf(p);
    const QString lower = label.toLower();
    if (has("FAX") || lower.contains(u"fax") || label.contains(u"传真"))
        m_contact.addNote(label.isEmpty() ? QStringLiteral("传真") : label, number);
    else if (has("PAGER"))
        m_contact.addNote(QStringLiteral("寻呼机"), number);
    else if (has("CELL") || has("MOBILE") || has("IPHONE"))
        m_contact.offer(Mobile, number, label);
    else if (has("WORK"))
        m_contact.offer(WorkPhone, number, label);
    else if (has("HOME"))
        m_contact.offer(HomePhone, number, label);
    else {
        m_untypedNumbers << number;
        m_untypedLabels << label;
    }
}

void CardContact::readAddress(const QStringList &c)
{
    const QString street = joinedNonEmpty({c.value(0), c.value(1), c.value(2)}, u" ");
    const QStringList parts{street, c.value(3), c.value(4), c.value(5), c.value(6)};
    if (joinedNonEmpty(parts, u"").isEmpty())
        return;
    const int fields[] = {Street, City, Province, PostalCode, Country};
    bool free = true;
    for (int field : fields)
        free = free && m_contact.isEmpty(field);
    if (free) {
        for (int i = 0; i < 5; ++i)
            m_contact.set(fields[i], parts[i]);
        return;
    }
    bool same = true;
    for (int i = 0; i < 5; ++i)
        same = same && m_contact.value(fields[i]) == parts[i];
    if (!same)
        m_contact.addNote(contactFieldTitle(Street), joinedNonEmpty(parts, u", "));
}

// QQ as iOS writes it (IMPP;X-SERVICE-TYPE=QQ:x-apple:123456789), as a qq:
// address, or with TYPE=QQ; every other address to 备注 under its service.
void CardContact::readImpp(const VCardProperty &p, const QString &address)
{
    QString service = QString::fromUtf8(p.serviceType).trimmed();
    for (const QByteArray &type : p.types) {
        if (service.isEmpty() && type != "HOME" && type != "WORK" && type != "PREF" && !type.startsWith("PREF="))
            service = QString::fromLatin1(type);
    }
    QString handle = address;
    const qsizetype colon = address.indexOf(u':');
    const QString scheme = colon > 0 ? address.left(colon).toLower() : QString();
    if (!scheme.isEmpty() && !scheme.contains(u'@') && !scheme.contains(u'/'))
        handle = address.mid(colon + 1);
    const bool qq = service.compare(QLatin1String("QQ"), Qt::CaseInsensitive) == 0 || scheme == u"qq"
        || scheme == u"mqq" || scheme == u"tencent";
    if (qq) {
        m_contact.offer(Qq, handle.trimmed());
        return;
    }
    if (service.isEmpty() && !scheme.isEmpty() && scheme != u"x-apple")
        service = scheme;
    const QString value = scheme == u"x-apple" ? handle : address;
    note(service.isEmpty() ? QStringLiteral("即时通讯") : QStringLiteral("即时通讯 (%1)").arg(service), value);
}

// Android keeps what vCard has no property for as a data row:
// "vnd.android.cursor.item/nickname;小张;1;;…".
void CardContact::readAndroidCustom(const QStringList &c)
{
    const QString kind = c.value(0).section(u'/', -1).toLower();
    const QString data = c.value(1);
    if (kind == u"nickname") {
        note(QStringLiteral("昵称"), data);
    } else if (kind == u"relation") {
        const int type = c.value(2).toInt();
        note(type == 0 && !c.value(3).isEmpty() ? c.value(3) : androidRelation(type), data);
    } else if (kind == u"contact_event") {
        const int type = c.value(2).toInt();
        const QString date = normalisedContactDate(data);
        if (type == 3)
            m_contact.offer(Birthday, date, QStringLiteral("生日"));
        else
            note(type == 1 ? QStringLiteral("纪念日") : (c.value(3).isEmpty() ? QStringLiteral("日期") : c.value(3)), date);
    } else {
        note(kind.isEmpty() ? QStringLiteral("X-ANDROID-CUSTOM") : kind, joinedNonEmpty(c.mid(1), u" "));
    }
}

VCardCardRead CardContact::finish()
{
    // The list's own export: its name cells as they were, and the English
    // name it wrote as NICKNAME is one of them, not a nickname.
    if (m_hasOwnName) {
        m_contact.set(FamilyName, m_ownFamily);
        m_contact.set(GivenName, m_ownGiven);
        m_hasName = true;
    }
    for (const QString &nickname : std::as_const(m_nicknames)) {
        if (!(m_hasOwnName && nickname.trimmed() == m_ownGiven.trimmed()))
            note(QStringLiteral("昵称"), nickname);
    }
    // A number without a type takes 手机 only when no typed mobile did.
    for (qsizetype i = 0; i < m_untypedNumbers.size(); ++i) {
        const QString &label = m_untypedLabels[i];
        m_contact.offer(Mobile, m_untypedNumbers[i], label.isEmpty() ? QStringLiteral("电话") : label);
    }
    // An address only as printed: its lines make the street.
    if (!m_label.isEmpty() && m_contact.isEmpty(Street) && m_contact.isEmpty(City) && m_contact.isEmpty(Country)) {
        QStringList lines = m_label.split(u'\n', Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.trimmed();
        m_contact.set(Street, joinedNonEmpty(lines, u" "));
    }
    const QString fullName = m_fullName.trimmed();
    if (m_read.groupName.isEmpty() || !fullName.isEmpty())
        m_read.groupName = fullName.isEmpty() ? m_read.groupName : fullName;
    if (m_read.group)
        return std::move(m_read);
    // A company's card names the company in FN, a card without a name may
    // name its number or address: that is no person's name.
    bool noPerson = false;
    for (int field : {Employer, WorkPhone, HomePhone, Mobile, Email})
        noPerson = noPerson || fullName == m_contact.value(field).trimmed();
    for (const QString &number : std::as_const(m_untypedNumbers))
        noPerson = noPerson || fullName == number.trimmed();
    if (!m_hasName && !fullName.isEmpty() && !noPerson) {
        const NameParts parts = splitDisplayName(fullName);
        m_contact.set(FamilyName, parts.family);
        m_contact.set(GivenName, parts.given);
    }
    if (m_contact.hasContent())
        m_read.row = m_contact.take();
    return std::move(m_read);
}

} // namespace

QString normalisedVCardUid(const QString &uid)
{
    QString id = uid.trimmed();
    if (id.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive))
        id = id.mid(9);
    return id.toLower();
}

VCardCardRead VCardCardReader::finish()
{
    // The labels first: item1.X-ABLabel names every item1 property.
    QHash<QByteArray, QString> labels;
    for (const VCardProperty &p : m_properties) {
        if (p.name == "X-ABLABEL" && !p.group.isEmpty())
            labels.insert(p.group, vCardUnescaped(decodeCharset(p.value, p.charset.isEmpty() ? m_defaultCharset : p.charset)));
    }
    CardContact contact(m_defaultCharset, labels);
    for (const VCardProperty &p : m_properties)
        contact.read(p);
    return contact.finish();
}
