#include "files/format/VCardFormat.h"

#include "files/format/PersonName.h"
#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"

#include "files/format/ContactDate.h"
#include "files/format/VCardNames.h"

#include <QUuid>

#include <initializer_list>
#include <utility>

namespace {

constexpr qsizetype kMaxLineOctets = 75;

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u',': out += u"\\,"; break;
        case u';': out += u"\\;"; break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u"\\n";
            break;
        case u'\n': out += u"\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// A category list keeps its commas as the separators between categories.
QString escapedList(QStringView text)
{
    return escaped(text).replace(QStringLiteral("\\,"), QStringLiteral(","));
}

// A URL is no text: it is written as it is, unless a backslash or a line
// break in it would read back otherwise.
QString uriValue(QStringView text)
{
    if (text.contains(u'\\') || text.contains(u'\r') || text.contains(u'\n'))
        return escaped(text);
    return text.toString();
}

// Appends `line` and CR LF, folded so that no physical line passes 75 octets
// and no UTF-8 sequence is cut.
void appendFolded(QByteArray &out, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    qsizetype at = 0;
    qsizetype room = kMaxLineOctets;
    while (bytes.size() - at > room) {
        qsizetype cut = at + room;
        while (cut > at && (quint8(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += QByteArrayView(bytes).sliced(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = kMaxLineOctets - 1;
    }
    out += QByteArrayView(bytes).sliced(at);
    out += "\r\n";
}

class CardWriter
{
public:
    CardWriter(QByteArray &out, const PackedRow &row) : m_out(out), m_row(row) {}

    QStringView cell(int field) const { return m_row.cell(field); }

    void line(const QString &text) { appendFolded(m_out, text); }
    // A text property, written only when its field holds text.
    void text(const char *property, int field)
    {
        if (!cell(field).isEmpty())
            line(QLatin1String(property) + QLatin1Char(':') + escaped(cell(field)));
    }
    // Text properties one after the other, each as text() writes it.
    void texts(std::initializer_list<std::pair<const char *, int>> properties)
    {
        for (const auto &[property, field] : properties)
            text(property, field);
    }

private:
    QByteArray &m_out;
    const PackedRow &m_row;
};

// FN must hold something (address books drop or refuse a card without
// it): the name, else the company, else the first number or e-mail address,
// else the first text of the row.
QString displayNameOf(const PackedRow &row, const CardName &name)
{
    using namespace ContactField;
    if (!name.display.trimmed().isEmpty())
        return name.display;
    for (int field : {Employer, WorkPhone, HomePhone, Mobile, Email}) {
        const QString text = row.cell(field).trimmed().toString();
        if (!text.isEmpty())
            return text;
    }
    for (int field = 0; field < Count; ++field) {
        const QString text = row.cell(field).trimmed().toString();
        if (!text.isEmpty())
            return text.section(u'\n', 0, 0).left(60);
    }
    return QStringLiteral("?");
}

void appendCard(QByteArray &out, const PackedRow &row, const QUuid &uid)
{
    using namespace ContactField;
    CardWriter card(out, row);
    card.line(QStringLiteral("BEGIN:VCARD"));
    card.line(QStringLiteral("VERSION:3.0"));
    static const QString prodId = QStringLiteral("PRODID:-//Kontavo//Fonaro %1.%2.%3//ZH")
                                      .arg(FONARO_VERSION_MAJOR)
                                      .arg(FONARO_VERSION_MINOR)
                                      .arg(FONARO_VERSION_PATCH);
    card.line(prodId);
    card.line(QStringLiteral("UID:") + uid.toString(QUuid::WithoutBraces).prepend(QStringLiteral("urn:uuid:")));
    const CardName name = cardNameOf(card.cell(FamilyName), card.cell(GivenName));
    card.line(QStringLiteral("N:") + escaped(name.family) + QLatin1Char(';') + escaped(name.given) + QStringLiteral(";;;"));
    card.line(QStringLiteral("FN:") + escaped(displayNameOf(row, name)));
    if (!name.nickname.isEmpty())
        card.line(QStringLiteral("NICKNAME:") + escaped(name.nickname));
    // The cells as the list holds them, where N does not; with no name at
    // all, an empty one says that FN is no name to read back.
    if (name.display.isEmpty()) {
        card.line(QStringLiteral("X-FONARO-FAMILY-NAME:"));
    } else if (name.family != card.cell(FamilyName) || name.given != card.cell(GivenName)) {
        card.text("X-FONARO-FAMILY-NAME", FamilyName);
        card.text("X-FONARO-GIVEN-NAME", GivenName);
    }
    card.texts({
        {"TITLE", JobTitle},
        {"ORG", Employer},
        {"TEL;TYPE=WORK,VOICE", WorkPhone},
        {"TEL;TYPE=HOME,VOICE", HomePhone},
        {"TEL;TYPE=CELL", Mobile},
        {"EMAIL;TYPE=INTERNET", Email},
    });
    const bool hasAddress = !card.cell(Street).isEmpty() || !card.cell(City).isEmpty() || !card.cell(Province).isEmpty()
        || !card.cell(PostalCode).isEmpty() || !card.cell(Country).isEmpty();
    if (hasAddress) {
        QString adr = QStringLiteral("ADR:;;");
        for (int field : {Street, City, Province, PostalCode, Country}) {
            if (field != Street)
                adr += QLatin1Char(';');
            adr += escaped(card.cell(field));
        }
        card.line(adr);
    }
    // vCard 3.0 knows only whole dates: BDAY:1980-02-29. Any other text (a
    // birthday without a year among them) travels as the list holds it.
    if (!card.cell(Birthday).isEmpty()) {
        const QString date = normalisedContactDate(card.cell(Birthday));
        if (isFullIsoDate(date))
            card.line(QStringLiteral("BDAY:") + date);
        if (date != card.cell(Birthday) || !isFullIsoDate(date))
            card.text("X-FONARO-BIRTHDAY", Birthday);
    }
    if (!card.cell(WebAddress).isEmpty())
        card.line(QStringLiteral("URL:") + uriValue(card.cell(WebAddress)));
    card.texts({
        {"X-QQ", Qq},
        {"X-FONARO-FQQ", Fqq},
        {"X-FONARO-ID-CARD", IdCard},
        {"NOTE", Notes},
    });
    if (!card.cell(Category).isEmpty())
        card.line(QStringLiteral("CATEGORIES:") + escapedList(card.cell(Category)));
    if (!card.cell(Private).isEmpty()) {
        card.line(QStringLiteral("CLASS:PRIVATE"));
        if (card.cell(Private) != u"私")
            card.text("X-FONARO-PRIVATE", Private);
    }
    card.line(QStringLiteral("END:VCARD"));
}

} // namespace

QByteArray writeVCards(std::span<const PackedRow> rows)
{
    const std::vector<QUuid> uids = contactUids(rows);
    std::vector<QByteArray> parts(rows.size() / kTransferRowsPerChunk + 1); // room for every chunk
    parts.resize(size_t(forEachChunk(rows.size(), kTransferRowsPerChunk, [&](qsizetype c, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            appendCard(parts[size_t(c)], rows[r], uids[r]);
    })));
    return joinedBytes(parts);
}
