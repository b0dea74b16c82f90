#include "sync/model/CardColumns.h"

#include "files/format/PersonName.h"
#include "platform/core/PackedRow.h"

#include <QRegularExpression>

using namespace ContactField;

namespace {

// Where a column lives on a card: a property and, for the structured ones,
// which of its ';'-separated components.
struct Place
{
    const char16_t *name;
    int component = -1;         // -1: the whole value is one text
    const char16_t *params = u""; // for a property the card lacks
};

constexpr int kNoPlace = -1;

Place placeOf(int field)
{
    switch (field) {
    case FamilyName: return {u"N", 0};
    case GivenName: return {u"N", 1};
    case JobTitle: return {u"TITLE"};
    case Employer: return {u"ORG", 0};
    case WorkPhone: return {u"TEL", -1, u"TYPE=WORK,VOICE"};
    case HomePhone: return {u"TEL", -1, u"TYPE=HOME,VOICE"};
    case Mobile: return {u"TEL", -1, u"TYPE=CELL"};
    case Fqq: return {u"X-FONARO-FQQ"};
    case Email: return {u"EMAIL", -1, u"TYPE=INTERNET"};
    case Street: return {u"ADR", 2};
    case City: return {u"ADR", 3};
    case Province: return {u"ADR", 4};
    case PostalCode: return {u"ADR", 5};
    case Country: return {u"ADR", 6};
    case WebAddress: return {u"URL"};
    case Qq: return {u"X-QQ"};
    case IdCard: return {u"X-FONARO-ID-CARD"};
    case Notes: return {u"NOTE"};
    default: return {u""};
    }
}

bool isOtherPhone(const CardProperty &p)
{
    return p.hasType(u"FAX") || p.hasType(u"PAGER");
}

// The property a column is read from and written to, or kNoPlace.
int propertyOf(const CardProperties &card, int field)
{
    const auto &props = card.properties();
    auto firstTel = [&](QStringView type) {
        for (int i = 0; i < int(props.size()); ++i)
            if (props[i].name == u"TEL" && props[i].hasType(type) && !isOtherPhone(props[i]))
                return i;
        return kNoPlace;
    };
    switch (field) {
    case WorkPhone: return firstTel(u"WORK");
    case HomePhone: return firstTel(u"HOME");
    case Mobile: {
        const int cell = firstTel(u"CELL");
        if (cell != kNoPlace)
            return cell;
        for (int i = 0; i < int(props.size()); ++i) {
            const CardProperty &p = props[i];
            if (p.name == u"TEL" && !p.hasType(u"WORK") && !p.hasType(u"HOME") && !isOtherPhone(p))
                return i;
        }
        return kNoPlace;
    }
    case Birthday: {
        const int own = card.find(u"X-FONARO-BIRTHDAY");
        return own != kNoPlace ? own : card.find(u"BDAY");
    }
    case Private: {
        const int own = card.find(u"X-FONARO-PRIVATE");
        if (own != kNoPlace)
            return own;
        for (int i = 0; i < int(props.size()); ++i)
            if (props[i].name == u"CLASS" && props[i].text().trimmed().compare(u"PRIVATE", Qt::CaseInsensitive) == 0)
                return i;
        return kNoPlace;
    }
    case Category: return card.find(u"CATEGORIES");
    default: return card.find(placeOf(field).name);
    }
}

QString readField(const CardProperties &card, int field)
{
    const int at = propertyOf(card, field);
    if (at == kNoPlace)
        return {};
    const CardProperty &p = card.properties()[at];
    if (field == Private)
        return p.name == u"CLASS" ? QStringLiteral("私") : p.text();
    const Place place = placeOf(field);
    if (p.name == u"TEL" && p.value.startsWith(u"tel:", Qt::CaseInsensitive))
        return p.value.mid(4); // vCard 4's tel: URI
    if (place.component < 0)
        return p.text();
    const QStringList parts = p.components();
    return place.component < parts.size() ? parts[place.component] : QString();
}

// The raw components of a structured value, split at unescaped ';'.
QStringList rawComponents(const QString &value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == QLatin1Char(';')) {
            parts.append(current);
            current.clear();
        } else {
            current += value[i];
        }
    }
    parts.append(current);
    return parts;
}

int componentCount(QStringView name)
{
    return name == u"N" ? 5 : name == u"ADR" ? 7 : 1;
}

// Sets one text property (or removes it when `text` is empty).
void putText(CardProperties &card, int at, const QString &name, const QString &params, const QString &value)
{
    if (at != kNoPlace) {
        if (value.isEmpty())
            card.remove(at);
        else
            card.setValue(at, value);
    } else if (!value.isEmpty()) {
        card.append(name, params, value);
    }
}

void writeComponent(CardProperties &card, int field, const QString &text)
{
    const Place place = placeOf(field);
    const QString name = QString::fromUtf16(place.name);
    int at = card.find(name);
    QStringList parts = at == kNoPlace ? QStringList() : rawComponents(card.properties()[at].value);
    while (parts.size() < std::max<qsizetype>(componentCount(name), place.component + 1))
        parts.append(QString());
    parts[place.component] = CardProperties::escape(text);
    bool empty = true;
    for (const QString &part : parts)
        empty = empty && part.isEmpty();
    // A card keeps its N (vCard 3.0 requires it) even with no name in it.
    if (empty && name != u"N") {
        if (at != kNoPlace)
            card.remove(at);
        return;
    }
    const QString value = parts.join(QLatin1Char(';'));
    if (at == kNoPlace)
        card.append(name, QString(), value);
    else
        card.setValue(at, value);
}

bool isIsoDate(const QString &text)
{
    static const QRegularExpression date(QStringLiteral("^(\\d{4}-?\\d{2}-?\\d{2}|--\\d{2}-?\\d{2})$"));
    return date.match(text).hasMatch();
}

void writeField(CardProperties &card, int field, const QString &text)
{
    switch (field) {
    case Birthday: {
        const int own = card.find(u"X-FONARO-BIRTHDAY");
        if (own != kNoPlace)
            card.remove(own);
        const int bday = card.find(u"BDAY");
        if (text.isEmpty() || isIsoDate(text)) {
            putText(card, bday, QStringLiteral("BDAY"), QString(), text);
        } else {
            if (bday != kNoPlace)
                card.remove(bday);
            card.append(QStringLiteral("X-FONARO-BIRTHDAY"), QString(), CardProperties::escape(text));
        }
        return;
    }
    case Private: {
        const int own = card.find(u"X-FONARO-PRIVATE");
        if (own != kNoPlace)
            card.remove(own);
        const int cls = card.find(u"CLASS");
        if (text.isEmpty()) {
            if (cls != kNoPlace && card.properties()[cls].text().trimmed().compare(u"PRIVATE", Qt::CaseInsensitive) == 0)
                card.remove(cls);
            return;
        }
        putText(card, cls, QStringLiteral("CLASS"), QString(), QStringLiteral("PRIVATE"));
        if (text != QStringLiteral("私"))
            card.append(QStringLiteral("X-FONARO-PRIVATE"), QString(), CardProperties::escape(text));
        return;
    }
    case Category: {
        QStringList names = text.split(QLatin1Char(','));
        for (QString &n : names)
            n = CardProperties::escape(n);
        putText(card, card.find(u"CATEGORIES"), QStringLiteral("CATEGORIES"), QString(),
                text.isEmpty() ? QString() : names.join(QLatin1Char(',')));
        return;
    }
    case WebAddress: {
        // A URI is not escaped text: its commas stay as they are.
        QString uri = text;
        uri.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        putText(card, propertyOf(card, field), QStringLiteral("URL"), QString(), uri);
        return;
    }
    default:
        break;
    }
    const Place place = placeOf(field);
    if (place.component >= 0) {
        writeComponent(card, field, text);
        return;
    }
    const int at = propertyOf(card, field);
    if (at != kNoPlace && card.properties()[at].name == u"TEL" && card.properties()[at].value.startsWith(u"tel:", Qt::CaseInsensitive)) {
        // A number written as a tel: URI stays one.
        QString number = text;
        number.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        putText(card, at, QString(), QString(), number.isEmpty() ? QString() : QStringLiteral("tel:") + number);
        return;
    }
    putText(card, propertyOf(card, field), QString::fromUtf16(place.name), QString::fromUtf16(place.params),
            CardProperties::escape(text));
}

} // namespace

ContactCells cellsOfRow(const PackedRow &row)
{
    ContactCells cells;
    for (int i = 0; i < Count; ++i)
        cells[i] = row.cell(i).toString();
    return cells;
}

PackedRow rowOfCells(const ContactCells &cells)
{
    PackedRowBuilder builder;
    for (const QString &cell : cells)
        builder.append(cell);
    return builder.take();
}

bool cellsAreEmpty(const ContactCells &cells)
{
    for (const QString &cell : cells)
        if (!cell.isEmpty())
            return false;
    return true;
}

ContactCells cardCells(const CardProperties &card)
{
    ContactCells cells;
    for (int field = 0; field < Count; ++field)
        cells[field] = readField(card, field);
    if (cells[FamilyName].isEmpty() && cells[GivenName].isEmpty()) {
        const int fn = card.find(u"FN");
        if (fn != kNoPlace) {
            const NameParts parts = splitPersonName(card.properties()[fn].text().trimmed());
            cells[FamilyName] = parts.family;
            cells[GivenName] = parts.given;
        }
    }
    return cells;
}

void writeCells(CardProperties &card, const ContactCells &before, const ContactCells &after)
{
    bool nameChanged = false;
    for (int field = 0; field < Count; ++field) {
        if (before[field] == after[field])
            continue;
        if (field == FamilyName || field == GivenName)
            nameChanged = true;
        else
            writeField(card, field, after[field]);
    }
    if (!nameChanged)
        return;
    // Both parts: names read from FN (a card whose N names no one) must not
    // come back half.
    writeField(card, FamilyName, after[FamilyName]);
    writeField(card, GivenName, after[GivenName]);
    const QString full = CardProperties::escape(joinPersonName(after[FamilyName], after[GivenName]));
    const int fn = card.find(u"FN");
    if (fn == kNoPlace)
        card.append(QStringLiteral("FN"), QString(), full);
    else
        card.setValue(fn, full);
}

CardProperties newCard(const QString &uid, const ContactCells &cells)
{
    CardProperties card;
    card.append(QStringLiteral("VERSION"), QString(), QStringLiteral("3.0"));
    card.append(QStringLiteral("UID"), QString(), CardProperties::escape(uid));
    card.append(QStringLiteral("N"), QString(), QStringLiteral(";;;;"));
    card.append(QStringLiteral("FN"), QString(), CardProperties::escape(joinPersonName(cells[FamilyName], cells[GivenName])));
    writeCells(card, ContactCells{}, cells);
    return card;
}
