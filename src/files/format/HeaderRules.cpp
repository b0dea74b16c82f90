#include "files/format/HeaderRules.h"

#include "files/format/ContactFields.h"

#include <QHash>

namespace {

using namespace ContactField;
using L = HeaderLanguage;
using R = HeaderReading;
constexpr int kNote = HeaderTarget::Note;
constexpr int kDrop = HeaderTarget::Drop;

// Outlook's titles are those of its English and Chinese CSV export, Google's
// those of its contacts export (old and new layout), Thunderbird's those of
// its address book export. A title two programs share is listed once.
const HeaderRule kRules[] = {
    // The list's own titles, as its header-row export writes them.
    {u"姓(名)", L::Chinese, FamilyName, R::Text},
    {u"名(英文名)", L::Chinese, GivenName, R::Text},
    {u"职位", L::Chinese, JobTitle, R::Text},
    {u"单位", L::Chinese, Employer, R::Text},
    {u"单位电话", L::Chinese, WorkPhone, R::Text},
    {u"家庭电话", L::Chinese, HomePhone, R::Text},
    {u"手机", L::Chinese, Mobile, R::Text},
    {u"FQQ号", L::Chinese, Fqq, R::Text},
    {u"E-mail", L::Any, Email, R::Text},
    {u"地址", L::Chinese, Street, R::Text},
    {u"城市", L::Chinese, City, R::Text},
    {u"省(州)", L::Chinese, Province, R::Text},
    {u"邮编", L::Chinese, PostalCode, R::Text},
    {u"国家", L::Chinese, Country, R::Text},
    {u"生日", L::Chinese, Birthday, R::Date, nullptr, u"0/0/00"},
    {u"网址", L::Chinese, WebAddress, R::Text},
    {u"QQ号", L::Chinese, Qq, R::Text},
    {u"身份证", L::Chinese, IdCard, R::Text},
    {u"备注", L::Chinese, Notes, R::Text},
    {u"私", L::Chinese, Private, R::Text},
    {u"分类项", L::Chinese, Category, R::Text},

    // Names.
    {u"Title", L::English, kNote, R::Text}, // Outlook: the honorific (Mr., Dr.), not the job
    {u"称谓", L::Chinese, kNote, R::Text},
    {u"First Name", L::English, GivenName, R::Text},
    {u"Given Name", L::English, GivenName, R::Text},
    {u"Middle Name", L::English, GivenName, R::NameWord},
    {u"Additional Name", L::English, GivenName, R::NameWord},
    {u"Last Name", L::English, FamilyName, R::Text},
    {u"Family Name", L::English, FamilyName, R::Text},
    {u"Surname", L::English, FamilyName, R::Text},
    {u"Name", L::English, HeaderTarget::FullName, R::Text},
    {u"Full Name", L::English, HeaderTarget::FullName, R::Text},
    {u"Display Name", L::English, HeaderTarget::FullName, R::Text},
    {u"File As", L::English, kDrop, R::Text}, // the name again, in filing order
    {u"名", L::Chinese, GivenName, R::Text},
    {u"名字", L::Chinese, GivenName, R::Text},
    {u"英文名", L::Chinese, GivenName, R::Text},
    {u"中间名", L::Chinese, GivenName, R::NameWord},
    {u"姓", L::Chinese, FamilyName, R::Text},
    {u"姓氏", L::Chinese, FamilyName, R::Text},
    {u"姓名", L::Chinese, HeaderTarget::FullName, R::Text},
    {u"联系人", L::Chinese, HeaderTarget::FullName, R::Text},
    {u"联系人姓名", L::Chinese, HeaderTarget::FullName, R::Text},
    {u"显示名称", L::Chinese, HeaderTarget::FullName, R::Text},

    // Work.
    {u"Job Title", L::English, JobTitle, R::Text},
    {u"Organization 1 - Title", L::English, JobTitle, R::Text},
    {u"职务", L::Chinese, JobTitle, R::Text},
    {u"职称", L::Chinese, JobTitle, R::Text},
    {u"Company", L::English, Employer, R::Text},
    {u"Organization", L::English, Employer, R::Text},
    {u"Organisation", L::English, Employer, R::Text},
    {u"Organization 1 - Name", L::English, Employer, R::Text},
    {u"Organization 1 - Type", L::English, kDrop, R::Text},
    {u"公司", L::Chinese, Employer, R::Text},
    {u"工作单位", L::Chinese, Employer, R::Text},
    {u"公司名称", L::Chinese, Employer, R::Text},

    // Telephones. A fax or a pager is no number to call, and never fills one
    // of the three phone columns.
    {u"Business Phone", L::English, WorkPhone, R::Text},
    {u"Work Phone", L::English, WorkPhone, R::Text},
    {u"Company Main Phone", L::English, WorkPhone, R::Text},
    {u"商务电话", L::Chinese, WorkPhone, R::Text},
    {u"工作电话", L::Chinese, WorkPhone, R::Text},
    {u"办公电话", L::Chinese, WorkPhone, R::Text},
    {u"公司电话", L::Chinese, WorkPhone, R::Text},
    {u"单位主要电话", L::Chinese, WorkPhone, R::Text},
    {u"Home Phone", L::English, HomePhone, R::Text},
    {u"Phone", L::English, HomePhone, R::Text},
    {u"Telephone", L::English, HomePhone, R::Text},
    {u"住宅电话", L::Chinese, HomePhone, R::Text},
    {u"电话", L::Chinese, HomePhone, R::Text},
    {u"电话号码", L::Chinese, HomePhone, R::Text},
    {u"固定电话", L::Chinese, HomePhone, R::Text},
    {u"固话", L::Chinese, HomePhone, R::Text},
    {u"Mobile Phone", L::English, Mobile, R::Text},
    {u"Mobile", L::English, Mobile, R::Text},
    {u"Mobile Number", L::English, Mobile, R::Text},
    {u"Cell", L::English, Mobile, R::Text},
    {u"Cell Phone", L::English, Mobile, R::Text},
    {u"Primary Phone", L::English, Mobile, R::Text},
    {u"移动电话", L::Chinese, Mobile, R::Text},
    {u"手机号", L::Chinese, Mobile, R::Text},
    {u"手机号码", L::Chinese, Mobile, R::Text},
    {u"主要电话", L::Chinese, Mobile, R::Text},
    {u"Phone 1 - Value", L::English, HeaderTarget::PhoneByType, R::Text},
    {u"Phone 1 - Type", L::English, kDrop, R::Text},
    {u"Phone 1 - Label", L::English, kDrop, R::Text},
    {u"Business Fax", L::English, kNote, R::Text},
    {u"Home Fax", L::English, kNote, R::Text},
    {u"Other Fax", L::English, kNote, R::Text},
    {u"Work Fax", L::English, kNote, R::Text},
    {u"Fax", L::English, kNote, R::Text},
    {u"Fax Number", L::English, kNote, R::Text},
    {u"Pager", L::English, kNote, R::Text},
    {u"Pager Number", L::English, kNote, R::Text},
    {u"商务传真", L::Chinese, kNote, R::Text},
    {u"住宅传真", L::Chinese, kNote, R::Text},
    {u"其他传真", L::Chinese, kNote, R::Text},
    {u"传真", L::Chinese, kNote, R::Text},
    {u"寻呼机", L::Chinese, kNote, R::Text},

    // E-mail.
    {u"E-mail Address", L::English, Email, R::Text},
    {u"E-mail 1 - Value", L::English, Email, R::Text},
    {u"Primary Email", L::English, Email, R::Text},
    {u"Secondary Email", L::English, Email, R::Text},
    {u"E-mail Type", L::English, kDrop, R::Text}, // "SMTP"
    {u"E-mail 1 - Type", L::English, kDrop, R::Text},
    {u"E-mail 1 - Label", L::English, kDrop, R::Text},
    {u"E-mail Display Name", L::English, kNote, R::Text},
    {u"电子邮件地址", L::Chinese, Email, R::Text},
    {u"电子邮件", L::Chinese, Email, R::Text},
    {u"电子邮箱", L::Chinese, Email, R::Text},
    {u"邮箱", L::Chinese, Email, R::Text},
    {u"邮件", L::Chinese, Email, R::Text},
    {u"邮箱地址", L::Chinese, Email, R::Text},
    {u"电子邮件类型", L::Chinese, kDrop, R::Text},
    {u"电子邮件显示名称", L::Chinese, kNote, R::Text},

    // Addresses in parts.
    {u"Business Street", L::English, Street, R::Street, u"Business Address"},
    {u"Business City", L::English, City, R::City, u"Business Address"},
    {u"Business State", L::English, Province, R::Province, u"Business Address"},
    {u"Business Postal Code", L::English, PostalCode, R::PostalCode, u"Business Address"},
    {u"Business Country/Region", L::English, Country, R::Country, u"Business Address"},
    {u"Home Street", L::English, Street, R::Street, u"Home Address"},
    {u"Home City", L::English, City, R::City, u"Home Address"},
    {u"Home State", L::English, Province, R::Province, u"Home Address"},
    {u"Home Postal Code", L::English, PostalCode, R::PostalCode, u"Home Address"},
    {u"Home Country/Region", L::English, Country, R::Country, u"Home Address"},
    {u"Other Street", L::English, Street, R::Street, u"Other Address"},
    {u"Other City", L::English, City, R::City, u"Other Address"},
    {u"Other State", L::English, Province, R::Province, u"Other Address"},
    {u"Other Postal Code", L::English, PostalCode, R::PostalCode, u"Other Address"},
    {u"Other Country/Region", L::English, Country, R::Country, u"Other Address"},
    {u"Home Address", L::English, Street, R::Street, u"Home Address"}, // Thunderbird: the street
    {u"Home ZipCode", L::English, PostalCode, R::PostalCode, u"Home Address"},
    {u"Home Country", L::English, Country, R::Country, u"Home Address"},
    {u"Work Address", L::English, Street, R::Street, u"Work Address"},
    {u"Work City", L::English, City, R::City, u"Work Address"},
    {u"Work State", L::English, Province, R::Province, u"Work Address"},
    {u"Work ZipCode", L::English, PostalCode, R::PostalCode, u"Work Address"},
    {u"Work Country", L::English, Country, R::Country, u"Work Address"},
    {u"Address 1 - Street", L::English, Street, R::Street, u"Address #"},
    {u"Address 1 - Extended Address", L::English, Street, R::Street, u"Address #"},
    {u"Address 1 - City", L::English, City, R::City, u"Address #"},
    {u"Address 1 - Region", L::English, Province, R::Province, u"Address #"},
    {u"Address 1 - Postal Code", L::English, PostalCode, R::PostalCode, u"Address #"},
    {u"Address 1 - Country", L::English, Country, R::Country, u"Address #"},
    {u"Address 1 - Type", L::English, kDrop, R::Text},
    {u"Address 1 - Label", L::English, kDrop, R::Text},
    {u"Address 1 - Formatted", L::English, kDrop, R::Text}, // the parts once more
    {u"商务地址 街道", L::Chinese, Street, R::Street, u"商务地址"},
    {u"商务地址 市/县", L::Chinese, Street, R::City, u"商务地址"},
    {u"商务地址 省/市/自治区", L::Chinese, Street, R::Province, u"商务地址"},
    {u"商务地址 邮政编码", L::Chinese, PostalCode, R::PostalCode, u"商务地址"},
    {u"商务地址 国家/地区", L::Chinese, Street, R::Country, u"商务地址"},
    {u"住宅地址 街道", L::Chinese, Street, R::Street, u"住宅地址"},
    {u"住宅地址 市/县", L::Chinese, Street, R::City, u"住宅地址"},
    {u"住宅地址 省/市/自治区", L::Chinese, Street, R::Province, u"住宅地址"},
    {u"住宅地址 邮政编码", L::Chinese, PostalCode, R::PostalCode, u"住宅地址"},
    {u"住宅地址 国家/地区", L::Chinese, Street, R::Country, u"住宅地址"},
    {u"其他地址 街道", L::Chinese, Street, R::Street, u"其他地址"},
    {u"其他地址 市/县", L::Chinese, Street, R::City, u"其他地址"},
    {u"其他地址 省/市/自治区", L::Chinese, Street, R::Province, u"其他地址"},
    {u"其他地址 邮政编码", L::Chinese, PostalCode, R::PostalCode, u"其他地址"},
    {u"其他地址 国家/地区", L::Chinese, Street, R::Country, u"其他地址"},
    // An address in one column, and parts without a kind of address.
    {u"Address", L::English, Street, R::Text},
    {u"Street", L::English, Street, R::Text},
    {u"街道", L::Chinese, Street, R::Text},
    {u"住址", L::Chinese, Street, R::Text},
    {u"联系地址", L::Chinese, Street, R::Text},
    {u"家庭地址", L::Chinese, Street, R::Text},
    {u"工作地址", L::Chinese, Street, R::Text},
    {u"单位地址", L::Chinese, Street, R::Text},
    {u"City", L::English, City, R::Text},
    {u"State", L::English, Province, R::Text},
    {u"Province", L::English, Province, R::Text},
    {u"Region", L::English, Province, R::Text},
    {u"省份", L::Chinese, Province, R::Text},
    {u"省", L::Chinese, Province, R::Text},
    {u"Postal Code", L::English, PostalCode, R::Text},
    {u"ZIP", L::English, PostalCode, R::Text},
    {u"ZIP Code", L::English, PostalCode, R::Text},
    {u"Postcode", L::English, PostalCode, R::Text},
    {u"邮政编码", L::Chinese, PostalCode, R::Text},
    {u"Country", L::English, Country, R::Text},
    {u"Country/Region", L::English, Country, R::Text},
    {u"国家/地区", L::Chinese, Country, R::Text},

    // Dates. Outlook writes 0/0/00 where there is none.
    {u"Birthday", L::English, Birthday, R::Date, nullptr, u"0/0/00"},
    {u"Birth Year", L::English, Birthday, R::BirthYear},
    {u"Birth Month", L::English, Birthday, R::BirthMonth},
    {u"Birth Day", L::English, Birthday, R::BirthDay},
    {u"出生日期", L::Chinese, Birthday, R::Date, nullptr, u"0/0/00"},
    {u"Anniversary", L::English, kNote, R::Date, nullptr, u"0/0/00"},
    {u"纪念日", L::Chinese, kNote, R::Date, nullptr, u"0/0/00"},

    // The rest of the 21 columns.
    {u"Web Page", L::English, WebAddress, R::Text},
    {u"Website", L::English, WebAddress, R::Text},
    {u"Web Site", L::English, WebAddress, R::Text},
    {u"URL", L::English, WebAddress, R::Text},
    {u"Homepage", L::English, WebAddress, R::Text},
    {u"Website 1 - Value", L::English, WebAddress, R::Text},
    {u"Website 1 - Type", L::English, kDrop, R::Text},
    {u"Website 1 - Label", L::English, kDrop, R::Text},
    {u"网页", L::Chinese, WebAddress, R::Text},
    {u"主页", L::Chinese, WebAddress, R::Text},
    {u"个人主页", L::Chinese, WebAddress, R::Text},
    {u"网站", L::Chinese, WebAddress, R::Text},
    {u"个人网站", L::Chinese, WebAddress, R::Text},
    {u"QQ", L::Any, Qq, R::Text},
    {u"QQ号码", L::Chinese, Qq, R::Text},
    {u"Government ID Number", L::English, IdCard, R::Text},
    {u"ID Card", L::English, IdCard, R::Text},
    {u"Identity Card", L::English, IdCard, R::Text},
    {u"身份证编号", L::Chinese, IdCard, R::Text},
    {u"身份证号", L::Chinese, IdCard, R::Text},
    {u"身份证号码", L::Chinese, IdCard, R::Text},
    {u"Notes", L::English, Notes, R::Text},
    {u"Note", L::English, Notes, R::Text},
    {u"附注", L::Chinese, Notes, R::Text},
    {u"Private", L::English, Private, R::Flag, nullptr, u"False"},
    {u"私有", L::Chinese, Private, R::Flag, nullptr, u"False|否"},
    {u"私人", L::Chinese, Private, R::Flag, nullptr, u"False|否"},
    {u"Categories", L::English, Category, R::Text},
    {u"Category", L::English, Category, R::Text},
    {u"Group", L::English, Category, R::Text},
    {u"Group Membership", L::English, Category, R::Labels},
    {u"Labels", L::English, Category, R::Labels},
    {u"类别", L::Chinese, Category, R::Text},
    {u"分类", L::Chinese, Category, R::Text},
    {u"分组", L::Chinese, Category, R::Text},
    {u"群组", L::Chinese, Category, R::Text},

    // Kept in 备注 when they say something.
    {u"Gender", L::English, kNote, R::Text, nullptr, u"Unspecified"},
    {u"Priority", L::English, kNote, R::Text, nullptr, u"Normal"},
    {u"Sensitivity", L::English, kNote, R::Text, nullptr, u"Normal"},
    {u"性别", L::Chinese, kNote, R::Text, nullptr, u"未指定|Unspecified"},
    {u"优先级", L::Chinese, kNote, R::Text, nullptr, u"普通|Normal"},
    {u"敏感度", L::Chinese, kNote, R::Text, nullptr, u"普通|Normal"},
};

struct RuleIndex
{
    QHash<QString, const HeaderRule *> exact; // lower case, blanks as one space
    QHash<QString, const HeaderRule *> loose; // headerTitleKey
};

QString exactKey(QStringView title)
{
    return title.toString().simplified().toLower();
}

const RuleIndex &ruleIndex()
{
    static const RuleIndex index = [] {
        RuleIndex built;
        for (const HeaderRule &rule : kRules) {
            const QString title = QString::fromUtf16(rule.title);
            built.exact.insert(exactKey(title), &rule);
            // The first rule of a loose key keeps it ("Birthday" over
            // "Birth Day", which only an exact match reaches).
            const QString key = headerTitleKey(title);
            if (!built.loose.contains(key))
                built.loose.insert(key, &rule);
        }
        return built;
    }();
    return index;
}

} // namespace

std::span<const HeaderRule> headerRules()
{
    return kRules;
}

QString headerTitleKey(QStringView title)
{
    QString key;
    key.reserve(title.size());
    for (QChar c : title.toString().toLower()) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'.' || (c >= u'0' && c <= u'9'))
            continue;
        key += c;
    }
    return key;
}

const HeaderRule *headerRuleFor(const QString &title)
{
    const RuleIndex &index = ruleIndex();
    if (const HeaderRule *rule = index.exact.value(exactKey(title)))
        return rule;
    return index.loose.value(headerTitleKey(title));
}

bool isAddressPart(HeaderReading reading)
{
    return reading >= HeaderReading::Street;
}
