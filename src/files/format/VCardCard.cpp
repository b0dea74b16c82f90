#include "files/format/VCardCard.h"

#include "files/format/ContactDate.h"
#include "files/format/ContactFields.h"
#include "files/format/ImportedContact.h"
#include "files/format/PersonName.h"
#include "files/format/TransferText.h"

#include <QHash>

#include <algorithm>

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

// The properties a card is read by, found by one look-up of the name
// instead of a comparison with each.
enum class Property {
    Other,
    Version,
    N,
    Nickname,
    XEpocsecondname,
    XFonaroFamilyName,
    XFonaroGivenName,
    Fn,
    Title,
    Role,
    Org,
    Tel,
    Email,
    Adr,
    Label,
    Bday,
    XFonaroBirthday,
    Anniversary,
    XAnniversary,
    XAbdate,
    XAbrelatednames,
    Related,
    Gender,
    XGender,
    XSocialprofile,
    Url,
    XQq,
    Impp,
    XAndroidCustom,
    Note,
    Categories,
    Class,
    XClass,
    XFonaroPrivate,
    XFonaroFqq,
    XFonaroIdCard,
    Uid,
    Kind,
    XAddressbookserverKind,
    Member,
    XAddressbookserverMember,
};

Property propertyOf(const QByteArray &name)
{
    static const QHash<QByteArray, Property> properties{
        {QByteArrayLiteral("VERSION"), Property::Version},
        {QByteArrayLiteral("N"), Property::N},
        {QByteArrayLiteral("NICKNAME"), Property::Nickname},
        {QByteArrayLiteral("X-EPOCSECONDNAME"), Property::XEpocsecondname},
        {QByteArrayLiteral("X-FONARO-FAMILY-NAME"), Property::XFonaroFamilyName},
        {QByteArrayLiteral("X-FONARO-GIVEN-NAME"), Property::XFonaroGivenName},
        {QByteArrayLiteral("FN"), Property::Fn},
        {QByteArrayLiteral("TITLE"), Property::Title},
        {QByteArrayLiteral("ROLE"), Property::Role},
        {QByteArrayLiteral("ORG"), Property::Org},
        {QByteArrayLiteral("TEL"), Property::Tel},
        {QByteArrayLiteral("EMAIL"), Property::Email},
        {QByteArrayLiteral("ADR"), Property::Adr},
        {QByteArrayLiteral("LABEL"), Property::Label},
        {QByteArrayLiteral("BDAY"), Property::Bday},
        {QByteArrayLiteral("X-FONARO-BIRTHDAY"), Property::XFonaroBirthday},
        {QByteArrayLiteral("ANNIVERSARY"), Property::Anniversary},
        {QByteArrayLiteral("X-ANNIVERSARY"), Property::XAnniversary},
        {QByteArrayLiteral("X-ABDATE"), Property::XAbdate},
        {QByteArrayLiteral("X-ABRELATEDNAMES"), Property::XAbrelatednames},
        {QByteArrayLiteral("RELATED"), Property::Related},
        {QByteArrayLiteral("GENDER"), Property::Gender},
        {QByteArrayLiteral("X-GENDER"), Property::XGender},
        {QByteArrayLiteral("X-SOCIALPROFILE"), Property::XSocialprofile},
        {QByteArrayLiteral("URL"), Property::Url},
        {QByteArrayLiteral("X-QQ"), Property::XQq},
        {QByteArrayLiteral("IMPP"), Property::Impp},
        {QByteArrayLiteral("X-ANDROID-CUSTOM"), Property::XAndroidCustom},
        {QByteArrayLiteral("NOTE"), Property::Note},
        {QByteArrayLiteral("CATEGORIES"), Property::Categories},
        {QByteArrayLiteral("CLASS"), Property::Class},
        {QByteArrayLiteral("X-CLASS"), Property::XClass},
        {QByteArrayLiteral("X-FONARO-PRIVATE"), Property::XFonaroPrivate},
        {QByteArrayLiteral("X-FONARO-FQQ"), Property::XFonaroFqq},
        {QByteArrayLiteral("X-FONARO-ID-CARD"), Property::XFonaroIdCard},
        {QByteArrayLiteral("UID"), Property::Uid},
        {QByteArrayLiteral("KIND"), Property::Kind},
        {QByteArrayLiteral("X-ADDRESSBOOKSERVER-KIND"), Property::XAddressbookserverKind},
        {QByteArrayLiteral("MEMBER"), Property::Member},
        {QByteArrayLiteral("X-ADDRESSBOOKSERVER-MEMBER"), Property::XAddressbookserverMember},
    };
    return properties.value(name, Property::Other);
}

class CardContact
{
public:
    explicit CardContact(const QByteArray &defaultCharset) : m_defaultCharset(defaultCharset)
    {
    }

    void read(const VCardProperty &p);
    VCardCardRead finish();
    // The labels of the grouped properties, once the card has given them all.
    void setLabels(QHash<QByteArray, QString> labels) { m_labels = std::move(labels); }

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
    QHash<QByteArray, QString> m_labels;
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
    const QByteArray &n = p.name;
    const Property kind = propertyOf(n);
    const QString label = labelOf(p);
    // A property nothing below reads (PRODID, REV, an unknown one without a
    // label) is not even decoded.
    if (kind == Property::Other && label.isEmpty() && !n.startsWith("X-PHONETIC-") && !imProperties().contains(n)
        && !namedProperties().contains(n))
        return;
    const QString value = text(p);
    if (kind == Property::Version) {
        m_version = p.value.trimmed().toByteArray();
    } else if (kind == Property::N) {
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
    } else if (kind == Property::Nickname || kind == Property::XEpocsecondname) {
        m_nicknames << vCardUnescaped(value);
    } else if (kind == Property::XFonaroFamilyName) {
        m_ownFamily = vCardUnescaped(value);
        m_hasOwnName = true;
    } else if (kind == Property::XFonaroGivenName) {
        m_ownGiven = vCardUnescaped(value);
        m_hasOwnName = true;
    } else if (kind == Property::Fn) {
        if (m_fullName.isEmpty())
            m_fullName = vCardUnescaped(value);
    } else if (kind == Property::Title) {
        m_contact.offer(JobTitle, vCardUnescaped(value));
    } else if (kind == Property::Role) {
        note(QStringLiteral("角色"), vCardUnescaped(value));
    } else if (kind == Property::Org) {
        m_contact.offer(Employer, joinedNonEmpty(vCardComponents(value, u';'), u" "));
    } else if (kind == Property::Tel) {
        readTel(p, vCardUnescaped(value));
    } else if (kind == Property::Email) {
        m_contact.offer(Email, vCardUnescaped(value), label);
    } else if (kind == Property::Adr) {
        readAddress(vCardComponents(value, u';'));
    } else if (kind == Property::Label) {
        if (m_label.isEmpty())
            m_label = vCardUnescaped(value).trimmed();
    } else if (kind == Property::Bday) {
        m_contact.offer(Birthday, normalisedContactDate(vCardUnescaped(value)), QStringLiteral("生日"));
    } else if (kind == Property::XFonaroBirthday) {
        m_contact.set(Birthday, vCardUnescaped(value)); // the list's own text over its BDAY form
    } else if (kind == Property::Anniversary || kind == Property::XAnniversary) {
        note(QStringLiteral("纪念日"), normalisedContactDate(vCardUnescaped(value)));
    } else if (kind == Property::XAbdate) {
        note(label.isEmpty() ? QStringLiteral("日期") : label, normalisedContactDate(vCardUnescaped(value)));
    } else if (kind == Property::XAbrelatednames) {
        note(label.isEmpty() ? QStringLiteral("关系") : label, vCardUnescaped(value));
    } else if (kind == Property::Related) {
        note(p.types.isEmpty() ? QStringLiteral("关系") : labelText(QString::fromLatin1(p.types.first())),
             vCardUnescaped(value));
    } else if (kind == Property::Gender || kind == Property::XGender) {
        note(QStringLiteral("性别"), genderText(value));
    } else if (kind == Property::XSocialprofile) {
        const QString service = p.types.isEmpty() ? QString() : QString::fromLatin1(p.types.first()).toLower();
        note(service.isEmpty() ? QStringLiteral("社交资料") : QStringLiteral("社交资料 (%1)").arg(service),
             vCardUnescaped(value));
    } else if (n.startsWith("X-PHONETIC-")) {
        note(phoneticLabel(n), vCardUnescaped(value));
    } else if (kind == Property::Url) {
        m_contact.offer(WebAddress, vCardUnescaped(value), label);
    } else if (kind == Property::XQq) {
        m_contact.offer(Qq, vCardUnescaped(value));
    } else if (kind == Property::Impp) {
        readImpp(p, vCardUnescaped(value).trimmed());
    } else if (imProperties().contains(n)) {
        note(QStringLiteral("即时通讯 (%1)").arg(imProperties().value(n)), vCardUnescaped(value));
    } else if (const auto named = namedProperties().constFind(n); named != namedProperties().constEnd()) {
        const QString text = vCardUnescaped(value);
        note(QString::fromUtf16(named->label), named->date ? normalisedContactDate(text) : text);
    } else if (kind == Property::XAndroidCustom) {
        readAndroidCustom(vCardComponents(value, u';'));
    } else if (kind == Property::Note) {
        m_contact.offer(Notes, vCardUnescaped(value));
    } else if (kind == Property::Categories) {
        m_contact.offer(Category, vCardUnescaped(value));
    } else if (kind == Property::Class || kind == Property::XClass) {
        const QString level = vCardUnescaped(value).trimmed().toUpper();
        if ((level == u"PRIVATE" || level == u"CONFIDENTIAL") && m_contact.isEmpty(Private))
            m_contact.set(Private, QStringLiteral("私"));
    } else if (kind == Property::XFonaroPrivate) {
        m_contact.set(Private, vCardUnescaped(value));
    } else if (kind == Property::XFonaroFqq) {
        m_contact.offer(Fqq, vCardUnescaped(value));
    } else if (kind == Property::XFonaroIdCard) {
        m_contact.offer(IdCard, vCardUnescaped(value));
    } else if (kind == Property::Uid) {
        m_read.uid = normalisedVCardUid(vCardUnescaped(value));
    } else if (kind == Property::Kind || kind == Property::XAddressbookserverKind) {
        m_read.group = vCardUnescaped(value).trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
    } else if (kind == Property::Member || kind == Property::XAddressbookserverMember) {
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
    const auto has = [&](const char *type) {
        return std::any_of(p.types.begin(), p.types.end(), [type](const QByteArray &t) { return t == type; });
    };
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

class VCardCardReader::Contact : public CardContact
{
public:
    using CardContact::CardContact;
};

VCardCardReader::VCardCardReader(QByteArray defaultCharset)
    : m_defaultCharset(std::move(defaultCharset)), m_contact(std::make_unique<Contact>(m_defaultCharset))
{
}

VCardCardReader::~VCardCardReader() = default;

// A property without a group has no label: it is read at once, while no
// grouped one came before it (whose label may come later), so that the
// properties are read in their order either way.
void VCardCardReader::add(VCardProperty property)
{
    if (m_properties.empty() && property.group.isEmpty())
        m_contact->read(property);
    else
        m_properties.emplace_back(std::move(property)).hold();
}

VCardCardRead VCardCardReader::finish()
{
    // The labels first: item1.X-ABLabel names every item1 property.
    QHash<QByteArray, QString> labels;
    for (const VCardProperty &p : m_properties) {
        if (p.name == "X-ABLABEL" && !p.group.isEmpty())
            labels.insert(p.group, vCardUnescaped(decodeCharset(p.value, p.charset.isEmpty() ? m_defaultCharset : p.charset)));
    }
    m_contact->setLabels(std::move(labels));
    for (const VCardProperty &p : m_properties)
        m_contact->read(p);
    return m_contact->finish();
}
