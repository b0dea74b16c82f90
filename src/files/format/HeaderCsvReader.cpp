#include "files/format/HeaderCsvFormat.h"
#include "files/format/WideText.h"
#include "platform/core/ProgramError.h"

#include "files/format/PersonName.h"
#include "files/format/ContactFields.h"
#include "files/format/ImportedContact.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"
#include "platform/core/UnitScan.h"

#include <algorithm>

#include <QHash>

namespace {

QChar separatorOf(QStringView text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView header = end >= 0 ? text.first(end) : text;
    if (header.contains(u','))
        return u',';
    if (header.contains(u'\t'))
        return u'\t';
    if (header.contains(u';'))
        return u';';
    return u',';
}

bool isBlank(const QStringList &record)
{
    for (const QString &field : record) {
        if (!field.isEmpty())
            return false;
    }
    return true;
}

// RFC 4180 records; false when a quoted field is never closed. Text between
// delimiters goes into a field as one run; the text read so far goes to
// reportProgress now and then.
bool parseRecords(QStringView text, QChar separator, std::vector<QStringList> &records, int &openLine)
{
    constexpr qsizetype kProgressUnits = qsizetype(1) << 20;
    const char16_t plainStops[] = {separator.unicode(), u'\r', u'\n', u'"'};
    QStringList record;
    QString field;
    qsizetype i = 0;
    qsizetype nextReport = kProgressUnits;
    int line = 1;
    const qsizetype n = text.size();
    auto endRecord = [&] {
        record << field;
        field.clear();
        if (!isBlank(record))
            records.push_back(record);
        record.clear();
    };
    while (i < n) {
        if (text[i] == u'"' && field.isEmpty()) {
            const int startLine = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const qsizetype quote = findUnit(text, i, u'"');
                const QStringView run = text.sliced(i, quote - i);
                line += int(std::count(run.begin(), run.end(), u'\n'));
                field += run;
                i = quote;
                if (i == n)
                    break;
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (!closed) {
                openLine = startLine;
                return false;
            }
            continue; // whatever follows up to the separator is kept as text
        }
        const QChar c = text[i];
        if (c == separator) {
            record << field;
            field.clear();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
            ++line;
            endRecord();
            if (i >= nextReport) {
                reportProgress(i, n);
                nextReport = i + kProgressUnits;
            }
        } else {
            // A quote inside a field that has begun is text like any other.
            const qsizetype end = findAnyUnit(text, i + 1, plainStops);
            field += text.sliced(i, end - i);
            i = end;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        endRecord();
    reportProgress(n, n);
    return true;
}

QString normalisedTitle(const QString &title)
{
    QString key;
    for (QChar c : title.toLower()) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'.' || (c >= u'0' && c <= u'9'))
            continue;
        key += c;
    }
    return key;
}

const QHash<QString, int> &knownTitles()
{
    using namespace ContactField;
    static const QHash<QString, int> known = [] {
        QHash<QString, int> map;
        const auto add = [&map](int target, std::initializer_list<const char16_t *> names) {
            for (const char16_t *name : names)
                map.insert(normalisedTitle(QString::fromUtf16(name)), target);
        };
        for (int field = 0; field < Count; ++field)
            map.insert(normalisedTitle(contactFieldTitle(field)), field);
        add(FamilyName, {u"姓", u"姓氏", u"Last Name", u"Family Name", u"Surname"});
        add(GivenName, {u"名", u"名字", u"英文名", u"First Name", u"Given Name"});
        add(HeaderTarget::FullName, {u"Name", u"Full Name", u"Display Name", u"姓名", u"联系人", u"联系人姓名", u"显示名称"});
        add(JobTitle, {u"职务", u"职称", u"Job Title", u"Title", u"Organization 1 - Title", u"Organization Title"});
        add(Employer, {u"公司", u"工作单位", u"公司名称", u"Company", u"Organization", u"Organisation",
                       u"Organization 1 - Name", u"Organization Name"});
        add(WorkPhone, {u"工作电话", u"办公电话", u"公司电话", u"Business Phone", u"Work Phone"});
        add(HomePhone, {u"住宅电话", u"电话", u"电话号码", u"固定电话", u"固话", u"Phone", u"Home Phone", u"Telephone"});
        add(HeaderTarget::PhoneByType, {u"Phone 1 - Value"});
        add(Mobile, {u"移动电话", u"手机号", u"手机号码", u"Mobile", u"Mobile Phone", u"Mobile Number", u"Cell",
                     u"Cell Phone"});
        add(Email, {u"Email", u"E-mail Address", u"Email Address", u"E-mail 1 - Value", u"Primary Email",
                    u"Secondary Email", u"电子邮件", u"电子邮箱", u"邮箱", u"邮件", u"电子邮件地址", u"邮箱地址"});
        add(Street, {u"街道", u"住址", u"联系地址", u"家庭地址", u"工作地址", u"单位地址", u"Address", u"Street",
                     u"Home Street", u"Business Street", u"Home Address", u"Work Address", u"Address 1 - Street"});
        add(City, {u"City", u"Home City", u"Business City", u"Work City", u"Address 1 - City"});
        add(Province, {u"省份", u"省", u"State", u"Province", u"Region", u"Home State", u"Business State",
                       u"Work State", u"Address 1 - Region"});
        add(PostalCode, {u"邮政编码", u"Postal Code", u"ZIP", u"ZIP Code", u"Postcode", u"Home Postal Code",
                         u"Business Postal Code", u"Home ZipCode", u"Work ZipCode", u"Address 1 - Postal Code"});
        add(Country, {u"国家/地区", u"Country", u"Country/Region", u"Home Country/Region", u"Business Country/Region",
                      u"Home Country", u"Work Country", u"Address 1 - Country"});
        add(Birthday, {u"出生日期", u"Birthday"});
        add(WebAddress, {u"网页", u"主页", u"个人主页", u"网站", u"个人网站", u"Web Page", u"Website", u"Web Site",
                         u"URL", u"Homepage", u"Website 1 - Value"});
        add(Qq, {u"QQ", u"QQ号码"});
        add(IdCard, {u"身份证号", u"身份证号码", u"ID Card", u"Identity Card"});
        add(Notes, {u"附注", u"Notes", u"Note"});
        add(Category, {u"分类", u"分组", u"群组", u"Categories", u"Category", u"Group Membership", u"Labels", u"Group"});
        // The type beside a numbered value, a formatted copy of the address
        // parts and the name to file a contact under only repeat what other
        // columns hold.
        add(HeaderTarget::Drop, {u"Phone 1 - Type", u"Phone 1 - Label", u"E-mail 1 - Type", u"E-mail 1 - Label",
                                 u"Address 1 - Type", u"Address 1 - Label", u"Address 1 - Formatted",
                                 u"Website 1 - Type", u"Website 1 - Label", u"Organization 1 - Type", u"File As"});
        return map;
    }();
    return known;
}

// "Phone 2 - Value" is beside "Phone 2 - Type" (or "- Label").
qsizetype typeColumnOf(const QStringList &titles, qsizetype valueColumn)
{
    const QString title = titles.value(valueColumn);
    if (!title.endsWith(QLatin1String("value"), Qt::CaseInsensitive))
        return -1;
    const QString stem = title.chopped(5);
    for (const char *kind : {"type", "label"}) {
        const QString wanted = stem + QLatin1String(kind);
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (titles[i].compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

int phoneFieldOf(const QString &type)
{
    const QString kind = type.toLower();
    const auto has = [&kind](const char16_t *word) { return kind.contains(QStringView(word)); };
    if (has(u"work") || has(u"business") || has(u"office") || has(u"工作") || has(u"单位") || has(u"办公"))
        return ContactField::WorkPhone;
    if ((has(u"home") || has(u"家") || has(u"住宅")) && !has(u"fax"))
        return ContactField::HomePhone;
    return ContactField::Mobile;
}

} // namespace

HeaderTable parseHeaderCsv(const QByteArray &bytes)
{
    HeaderTable table;
    const std::optional<QString> wide = decodeWideText(bytes);
    const QString text = wide ? *wide : decodeContactFile(bytes);
    std::vector<QStringList> records;
    int openLine = 0;
    if (!parseRecords(text, separatorOf(text), records, openLine))
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 行的引号没有闭合").arg(openLine));
    if (records.empty())
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有标题行"));
    for (const QString &title : records.front())
        table.titles << title.trimmed();
    table.records.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    return table;
}

int guessHeaderTarget(const QString &title)
{
    // A birthday in three columns: "Birth Day" alone would read as the
    // whole birthday once its space is gone.
    const QString words = title.simplified().toLower();
    if (words == u"birth year" || words == u"birth month" || words == u"birth day")
        return HeaderTarget::Note;
    return knownTitles().value(normalisedTitle(title), HeaderTarget::Note);
}

std::vector<int> guessHeaderMapping(const QStringList &titles)
{
    std::vector<int> mapping;
    mapping.reserve(size_t(titles.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        int target = guessHeaderTarget(titles[i]);
        if (target == HeaderTarget::PhoneByType && typeColumnOf(titles, i) < 0)
            target = ContactField::Mobile;
        mapping.push_back(target);
    }
    return mapping;
}

namespace {

// The contact of one record, or a null row when it holds nothing to keep.
PackedRow mappedRecord(const HeaderTable &table, const std::vector<int> &mapping, const QStringList &record)
{
    using namespace ContactField;
    ImportedContact contact;
    QString fullName;
    QString fullNameTitle;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QString &value = record[i];
        if (value.isEmpty())
            continue;
        const QString title = i < table.titles.size() && !table.titles[i].isEmpty()
            ? table.titles[i]
            : QStringLiteral("第 %1 列").arg(i + 1);
        const int target = size_t(i) < mapping.size() ? mapping[size_t(i)] : HeaderTarget::Note;
        if (target >= 0 && target < Count) {
            contact.offer(target, value, title);
        } else if (target == HeaderTarget::PhoneByType) {
            const qsizetype typeColumn = typeColumnOf(table.titles, i);
            contact.offer(phoneFieldOf(typeColumn >= 0 ? record.value(typeColumn) : QString()), value, title);
        } else if (target == HeaderTarget::FullName) {
            if (fullName.isEmpty()) {
                fullName = value;
                fullNameTitle = title;
            } else {
                contact.addNote(title, value);
            }
        } else if (target == HeaderTarget::Note) {
            contact.addNote(title, value);
        }
    }
    if (!fullName.trimmed().isEmpty()) {
        if (contact.isEmpty(FamilyName) && contact.isEmpty(GivenName)) {
            const NameParts parts = splitPersonName(fullName);
            contact.set(FamilyName, parts.family);
            contact.set(GivenName, parts.given);
        } else if (fullName.trimmed() != joinPersonName(contact.value(FamilyName), contact.value(GivenName))
                   && fullName.trimmed() != contact.value(FamilyName) + contact.value(GivenName)) {
            contact.addNote(fullNameTitle, fullName);
        }
    }
    return contact.hasContent() ? contact.take() : PackedRow();
}

} // namespace

std::vector<PackedRow> mapHeaderRecords(const HeaderTable &table, const std::vector<int> &mapping)
{
    // Records are independent: chunks of them on every core, joined in order.
    std::vector<std::vector<PackedRow>> parts(table.records.size() / kTransferRowsPerChunk + 1); // room for every chunk
    forEachChunk(table.records.size(), kTransferRowsPerChunk, [&](qsizetype c, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            PackedRow row = mappedRecord(table, mapping, table.records[r]);
            if (!row.isNull())
                parts[size_t(c)].push_back(std::move(row));
        }
    });
    return joinedRows(std::move(parts));
}
