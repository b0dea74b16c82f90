#include "files/format/HeaderCsvFormat.h"

#include "files/format/ContactDate.h"
#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvText.h"
#include "files/format/HeaderRules.h"
#include "files/format/ImportedContact.h"
#include "files/format/PersonName.h"
#include "files/format/TransferText.h"
#include "platform/core/AllocationPoints.h"
#include "platform/core/ParallelWork.h"

#include <QHash>

#include <algorithm>
#include <array>

// Every step here is linear in the columns and the cells: a header of ten
// thousand columns is planned once, through hashes, and each record is then
// read in one pass.

namespace {

using namespace ContactField;

// "Phone 2 - Value" is beside "Phone 2 - Type" (or "- Label").
class TypeColumns
{
public:
    explicit TypeColumns(const QStringList &titles)
    {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QString key = titles[i].toLower();
            if (!m_columns.contains(key))
                m_columns.insert(key, i);
        }
    }

    qsizetype of(const QString &valueTitle) const
    {
        if (!valueTitle.endsWith(QLatin1String("value"), Qt::CaseInsensitive))
            return -1;
        const QString stem = valueTitle.chopped(5).toLower();
        for (const char *kind : {"type", "label"}) {
            const auto found = m_columns.constFind(stem + QLatin1String(kind));
            if (found != m_columns.constEnd())
                return *found;
        }
        return -1;
    }

private:
    QHash<QString, qsizetype> m_columns;
};

// The titles of the list's own header-row export, in its order: its values
// are the list's own text and are taken exactly as they are.
bool isOwnExport(const QStringList &titles)
{
    if (titles.size() != Count)
        return false;
    for (int field = 0; field < Count; ++field) {
        if (titles[field] != contactFieldTitle(field))
            return false;
    }
    return true;
}

struct ColumnPlan
{
    int target = HeaderTarget::Note;
    HeaderReading reading = HeaderReading::Text;
    QString label;           // the title, or "第 N 列"
    QStringList empty;       // values that mean nothing
    qsizetype typeColumn = -1;
    int address = -1;        // index into Plan::addresses
};

struct AddressPlan
{
    QString label;
    HeaderLanguage language;
};

struct Plan
{
    bool own = false; // the list's own export: every value exactly as written
    // Its own export with each column where its title says: a record is its
    // row as it stands.
    bool asWritten = false;
    std::vector<ColumnPlan> columns;
    std::vector<AddressPlan> addresses;
};

QString addressLabel(const HeaderRule &rule, const QString &title)
{
    QString label = QString::fromUtf16(rule.address);
    if (label.endsWith(QLatin1String(" #"))) {
        QString number;
        for (QChar c : title) {
            if (c.isDigit())
                number += c;
            else if (!number.isEmpty())
                break;
        }
        label.chop(1);
        label += number.isEmpty() ? QStringLiteral("1") : number;
    }
    return label;
}

Plan planOf(const HeaderTable &table, const std::vector<int> &mapping, qsizetype columns)
{
    Plan plan;
    const bool own = isOwnExport(table.titles);
    plan.own = own;
    const TypeColumns types(table.titles);
    QHash<QString, int> addresses;
    plan.columns.resize(size_t(columns));
    for (qsizetype i = 0; i < columns; ++i) {
        ColumnPlan &column = plan.columns[size_t(i)];
        const QString title = table.titles.value(i);
        column.label = title.isEmpty() ? QStringLiteral("第 %1 列").arg(i + 1) : title;
        column.target = size_t(i) < mapping.size() ? mapping[size_t(i)] : HeaderTarget::Note;
        if (column.target == HeaderTarget::PhoneByType)
            column.typeColumn = types.of(title);
        const HeaderRule *rule = own || title.isEmpty() ? nullptr : headerRuleFor(title);
        // A column the user sent elsewhere is plain text there.
        if (!rule || rule->target != column.target)
            continue;
        column.reading = rule->reading;
        if (rule->empty)
            column.empty = QString::fromUtf16(rule->empty).split(QLatin1Char('|'));
        if (isAddressPart(rule->reading) && rule->address) {
            const QString label = addressLabel(*rule, title);
            auto found = addresses.constFind(label);
            if (found == addresses.constEnd()) {
                found = addresses.insert(label, int(plan.addresses.size()));
                plan.addresses.push_back({label, rule->language});
            }
            column.address = *found;
        } else if (isAddressPart(rule->reading)) {
            column.reading = HeaderReading::Text;
        }
    }
    plan.asWritten = own && columns == Count && mapping.size() == size_t(Count);
    for (int field = 0; plan.asWritten && field < Count; ++field)
        plan.asWritten = mapping[size_t(field)] == field;
    return plan;
}

// Where a number goes by the kind its type column names; a fax or a pager
// goes to 备注.
int phoneFieldOf(const QString &type)
{
    const QString kind = type.toLower();
    const auto has = [&kind](const char16_t *word) { return kind.contains(QStringView(word)); };
    if (has(u"fax") || has(u"传真") || has(u"pager") || has(u"寻呼"))
        return HeaderTarget::Note;
    if (has(u"work") || has(u"business") || has(u"office") || has(u"工作") || has(u"单位") || has(u"办公"))
        return WorkPhone;
    if (has(u"home") || has(u"家") || has(u"住宅"))
        return HomePhone;
    return Mobile;
}

// Several values in one cell, as an address book exports a contact's two
// numbers of one kind: "138 0013 8000 ::: 139 0000 1111".
QStringList valuesOf(const QString &cell)
{
    if (!cell.contains(QLatin1String(":::")))
        return {cell};
    QStringList values;
    for (const QString &part : cell.split(QLatin1String(":::"))) {
        const QString value = part.trimmed();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

QString firstValue(const QString &cell)
{
    const QStringList values = valuesOf(cell);
    return values.isEmpty() ? QString() : values.front();
}

// Labels without the address book's own ("* myContacts", "* starred").
QString labelsOf(const QString &cell)
{
    QStringList kept;
    for (const QString &label : valuesOf(cell)) {
        if (!label.startsWith(u'*'))
            kept << label;
    }
    return kept.join(QLatin1Char(','));
}

// True / 是 marks a contact; anything else but the fillers is kept as it is.
QString flagOf(const QString &value)
{
    const QString word = value.trimmed().toLower();
    if (word == u"true" || word == u"yes" || word == u"是" || word == u"1")
        return QStringLiteral("私");
    return value;
}

bool isFiller(const ColumnPlan &column, const QString &value)
{
    if (column.empty.isEmpty())
        return false;
    const QString trimmed = value.trimmed();
    return std::any_of(column.empty.begin(), column.empty.end(),
                       [&](const QString &empty) { return trimmed.compare(empty, Qt::CaseInsensitive) == 0; });
}

QString withLineFeeds(QString value)
{
    if (value.contains(u'\r')) {
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        value.replace(u'\r', u'\n');
    }
    return value;
}

// The parts one record gives one address.
struct AddressParts
{
    int firstColumn = -1;
    QStringList streets;
    // City, province, postal code and country, with the field each goes to.
    std::array<QString, 4> parts;
    std::array<int, 4> targets{};

    bool isEmpty() const
    {
        return streets.isEmpty() && std::all_of(parts.begin(), parts.end(), [](const QString &p) { return p.isEmpty(); });
    }
};

// Chinese order, the largest place first, each part once: 中国广东省深圳市南山区….
QString chineseAddress(const QStringList &order, const QString &street)
{
    QString joined;
    for (const QString &part : order) {
        if (part.isEmpty() || street.contains(part) || joined.endsWith(part))
            continue;
        joined += part;
    }
    return joined + street;
}

class RecordMapper
{
public:
    RecordMapper(const Plan &plan, std::span<const QStringView> record) : m_plan(plan), m_record(record) {}

    PackedRow map()
    {
        m_addresses.resize(m_plan.addresses.size());
        const qsizetype size = qsizetype(m_record.size());
        const qsizetype n = std::min<qsizetype>(size, qsizetype(m_plan.columns.size()));
        for (qsizetype i = 0; i < n; ++i) {
            if (m_record[size_t(i)].isEmpty())
                continue;
            const ColumnPlan &column = m_plan.columns[size_t(i)];
            const QString cell = m_record[size_t(i)].toString();
            const QString value = m_plan.own ? cell : withLineFeeds(cell);
            if (!isFiller(column, value))
                readColumn(int(i), column, value);
        }
        for (qsizetype i = n; i < size; ++i) {
            if (!m_record[size_t(i)].isEmpty())
                m_contact.addNote(QStringLiteral("第 %1 列").arg(i + 1), withLineFeeds(m_record[size_t(i)].toString()));
        }
        finishBirthday();
        finishAddresses();
        finishName();
        return m_contact.hasContent() ? m_contact.take() : PackedRow();
    }

private:
    void readColumn(int index, const ColumnPlan &column, const QString &value)
    {
        const int target = column.target;
        if (target == HeaderTarget::Drop)
            return;
        if (target == HeaderTarget::Note) {
            m_contact.addNote(column.label,
                              column.reading == HeaderReading::Date ? normalisedContactDate(value) : value);
            return;
        }
        if (target == HeaderTarget::FullName) {
            if (m_fullName.isEmpty()) {
                m_fullName = value;
                m_fullNameTitle = column.label;
            } else {
                m_contact.addNote(column.label, value);
            }
            return;
        }
        if (target == HeaderTarget::PhoneByType) {
            const QString type = column.typeColumn >= 0 && column.typeColumn < qsizetype(m_record.size())
                ? firstValue(m_record[size_t(column.typeColumn)].toString())
                : QString();
            const QString label = type.isEmpty() ? column.label : type;
            const int field = phoneFieldOf(type);
            for (const QString &number : valuesOf(value)) {
                if (field == HeaderTarget::Note)
                    m_contact.addNote(label, number);
                else
                    m_contact.offer(field, number, label);
            }
            return;
        }
        if (target < 0 || target >= Count)
            return;
        switch (column.reading) {
        case HeaderReading::Date:
            m_contact.offer(target, normalisedContactDate(value), column.label);
            return;
        case HeaderReading::Flag:
            m_contact.offer(target, flagOf(value), column.label);
            return;
        case HeaderReading::Labels: {
            const QString labels = labelsOf(value);
            if (!labels.isEmpty())
                m_contact.offer(target, labels, column.label);
            return;
        }
        case HeaderReading::NameWord:
            m_contact.appendWord(target, value);
            return;
        case HeaderReading::BirthYear:
        case HeaderReading::BirthMonth:
        case HeaderReading::BirthDay:
            m_birth[size_t(column.reading) - size_t(HeaderReading::BirthYear)] = value.trimmed();
            m_birthLabels[size_t(column.reading) - size_t(HeaderReading::BirthYear)] = column.label;
            return;
        case HeaderReading::Text:
            break;
        default:
            if (column.address >= 0) {
                addAddressPart(index, column, value);
                return;
            }
            break;
        }
        const QStringList values = m_plan.own ? QStringList{value} : valuesOf(value);
        for (const QString &each : values)
            m_contact.offer(target, each, column.label);
    }

    void addAddressPart(int index, const ColumnPlan &column, const QString &value)
    {
        AddressParts &parts = m_addresses[size_t(column.address)];
        if (parts.firstColumn < 0)
            parts.firstColumn = index;
        if (column.reading == HeaderReading::Street) {
            parts.streets << value.trimmed();
            return;
        }
        const size_t part = size_t(column.reading) - size_t(HeaderReading::City);
        if (parts.parts[part].isEmpty()) {
            parts.parts[part] = value.trimmed();
            parts.targets[part] = column.target;
        } else {
            m_contact.addNote(column.label, value);
        }
    }

    void finishBirthday()
    {
        const auto &[year, month, day] = m_birth;
        if (month.isEmpty() && day.isEmpty() && year.isEmpty())
            return;
        QString date;
        if (!month.isEmpty() && !day.isEmpty()) {
            const QString text = year.isEmpty() ? QStringLiteral("--%1-%2").arg(month.rightJustified(2, u'0'), day.rightJustified(2, u'0'))
                                                 : QStringLiteral("%1-%2-%3").arg(year, month.rightJustified(2, u'0'), day.rightJustified(2, u'0'));
            date = normalisedContactDate(text);
            if (!isFullIsoDate(date) && !isYearlessDate(date))
                date.clear();
        }
        if (!date.isEmpty()) {
            m_contact.offer(Birthday, date, m_birthLabels[1]);
            return;
        }
        for (size_t i = 0; i < 3; ++i) {
            if (!m_birth[i].isEmpty())
                m_contact.addNote(m_birthLabels[i], m_birth[i]);
        }
    }

    void finishAddresses()
    {
        // In the order the file names them; the first one that holds text is
        // the contact's address.
        std::vector<size_t> order;
        for (size_t a = 0; a < m_addresses.size(); ++a) {
            if (!m_addresses[a].isEmpty())
                order.push_back(a);
        }
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return m_addresses[a].firstColumn < m_addresses[b].firstColumn; });
        for (size_t k = 0; k < order.size(); ++k) {
            const AddressParts &parts = m_addresses[order[k]];
            const AddressPlan &plan = m_plan.addresses[order[k]];
            if (k == 0)
                fillAddress(parts, plan);
            else
                m_contact.addNote(plan.label, addressText(parts, plan));
        }
    }

    // City, province, postal code, country: the indexes of AddressParts::parts.
    static constexpr size_t kCity = 0, kProvince = 1, kPostal = 2, kCountry = 3;

    void fillAddress(const AddressParts &parts, const AddressPlan &plan)
    {
        const bool chinese = plan.language == HeaderLanguage::Chinese;
        QString street = parts.streets.join(chinese ? QString() : QStringLiteral(", "));
        QStringList beforeStreet; // Chinese parts that join the street
        for (size_t p : {kCountry, kProvince, kCity, kPostal}) {
            const QString &value = parts.parts[p];
            if (value.isEmpty())
                continue;
            if (parts.targets[p] == Street && chinese && p != kPostal)
                beforeStreet << value;
            else
                m_contact.offer(parts.targets[p], value, plan.label);
        }
        if (!beforeStreet.isEmpty())
            street = chineseAddress(beforeStreet, street);
        m_contact.offer(Street, street, plan.label);
    }

    static QString addressText(const AddressParts &parts, const AddressPlan &plan)
    {
        if (plan.language == HeaderLanguage::Chinese) {
            const QString place = chineseAddress({parts.parts[kCountry], parts.parts[kProvince], parts.parts[kCity]},
                                                 parts.streets.join(QString()));
            return parts.parts[kPostal].isEmpty() ? place : place + u' ' + parts.parts[kPostal];
        }
        QStringList pieces = parts.streets;
        const QString region = QStringList{parts.parts[kProvince], parts.parts[kPostal]}.join(u' ').trimmed();
        for (const QString &piece : {parts.parts[kCity], region, parts.parts[kCountry]}) {
            if (!piece.isEmpty())
                pieces << piece;
        }
        return pieces.join(QStringLiteral(", "));
    }

    void finishName()
    {
        const QString fullName = m_fullName.trimmed();
        if (fullName.isEmpty())
            return;
        if (m_contact.isEmpty(FamilyName) && m_contact.isEmpty(GivenName)) {
            const NameParts parts = splitDisplayName(fullName);
            m_contact.set(FamilyName, parts.family);
            m_contact.set(GivenName, parts.given);
        } else if (fullName != joinPersonName(m_contact.value(FamilyName), m_contact.value(GivenName))
                   && fullName != m_contact.value(FamilyName) + m_contact.value(GivenName)) {
            m_contact.addNote(m_fullNameTitle, m_fullName);
        }
    }

    const Plan &m_plan;
    const std::span<const QStringView> m_record;
    ImportedContact m_contact;
    QString m_fullName;
    QString m_fullNameTitle;
    std::array<QString, 3> m_birth;       // year, month, day
    std::array<QString, 3> m_birthLabels;
    std::vector<AddressParts> m_addresses;
};

} // namespace

int guessHeaderTarget(const QString &title)
{
    const HeaderRule *rule = headerRuleFor(title);
    return rule ? rule->target : HeaderTarget::Note;
}

std::vector<int> guessHeaderMapping(const QStringList &titles)
{
    const TypeColumns types(titles);
    std::vector<int> mapping;
    mapping.reserve(size_t(titles.size()));
    for (const QString &title : titles) {
        int target = guessHeaderTarget(title);
        if (target == HeaderTarget::PhoneByType && types.of(title) < 0)
            target = Mobile;
        mapping.push_back(target);
    }
    return mapping;
}

namespace {

// One record's contact; a null row when it gives nothing. A record of the
// list's own export, each column where its title says, is the row as
// written: the mapper would give each value its own field unchanged.
PackedRow mapRecord(const Plan &plan, std::span<const QStringView> record, PackedRowBuilder &builder)
{
    if (!plan.asWritten)
        return RecordMapper(plan, record).map();
    builder.clear();
    for (int field = 0; field < Count; ++field)
        builder.append(size_t(field) < record.size() ? record[size_t(field)] : QStringView());
    return builder.take();
}

// The contacts of one piece of the file's text, one entry per record.
struct MappedPiece
{
    const Plan *plan = nullptr;
    std::vector<qsizetype> ends;
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;

    void record(std::span<const QStringView> fields, qsizetype end)
    {
        PackedRow row = mapRecord(*plan, fields, builder);
        ends.push_back(end);
        rows.push_back(std::move(row));
    }
    bool resumableAt(size_t) const { return true; }
};

std::vector<PackedRow> mapBody(const HeaderCsvBody &body, const Plan &plan)
{
    std::vector<PackedRow> rows;
    allocationPoint();
    rows.reserve(size_t(body.records));
    bool header = true; // the file's first record: the titles
    readHeaderCsvRecords<MappedPiece>(
            *body.text, [&plan] { MappedPiece piece;
                piece.plan = &plan;
                return piece; },
            [&](MappedPiece &piece, size_t from) {
                for (size_t i = from; i < piece.rows.size(); ++i) {
                    if (header)
                        header = false;
                    else if (!piece.rows[i].isNull())
                        rows.push_back(std::move(piece.rows[i]));
                }
            });
    return rows;
}

} // namespace

std::vector<PackedRow> mapHeaderRecords(const HeaderTable &table, const std::vector<int> &mapping)
{
    qsizetype columns = std::max<qsizetype>(table.titles.size(), qsizetype(mapping.size()));
    if (table.body)
        columns = std::max(columns, table.body->widest);
    for (const QStringList &record : table.records)
        columns = std::max(columns, record.size());
    const Plan plan = planOf(table, mapping, columns);
    if (table.body)
        return mapBody(*table.body, plan);
    // Records are independent: chunks of them on every core, joined in order.
    std::vector<std::vector<PackedRow>> parts(table.records.size() / kTransferRowsPerChunk + 1); // room for every chunk
    forEachChunk(table.records.size(), kTransferRowsPerChunk, [&](qsizetype c, size_t begin, size_t end) {
        PackedRowBuilder builder;
        std::vector<QStringView> fields;
        for (size_t r = begin; r < end; ++r) {
            const QStringList &record = table.records[r];
            fields.assign(record.begin(), record.end());
            PackedRow row = mapRecord(plan, fields, builder);
            if (!row.isNull())
                parts[size_t(c)].push_back(std::move(row));
        }
    });
    return joinedRows(std::move(parts));
}
