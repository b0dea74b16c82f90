#include "files/format/VCardFormat.h"

#include "files/format/PersonName.h"
#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"

#include <QDate>
#include <QRegularExpression>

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

// A date as BDAY holds it: 1980-02-29, 19800229, --02-29, with or without a
// time after it.
bool isIsoDate(QStringView text)
{
    // One a thread: the cards are written on several at once.
    thread_local const QRegularExpression date(
        QStringLiteral(R"(^(\d{4}-?\d{2}-?\d{2}|--\d{2}-?\d{2})(T[0-9:.]+(Z|[+-][0-9:]+)?)?$)"));
    return date.match(text.toString()).hasMatch();
}

// A date written another common way (1980/2/29, 1980.2.29, 1980年2月29日) as
// an ISO date, or empty.
QString isoDateOf(QStringView text)
{
    thread_local const QRegularExpression date(
        QStringLiteral(R"(^\s*(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?\s*$)"));
    const QRegularExpressionMatch match = date.match(text.toString());
    if (!match.hasMatch())
        return {};
    const QDate parsed(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return parsed.isValid() ? parsed.toString(Qt::ISODate) : QString();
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

void appendCard(QByteArray &out, const PackedRow &row)
{
    using namespace ContactField;
    CardWriter card(out, row);
    card.line(QStringLiteral("BEGIN:VCARD"));
    card.line(QStringLiteral("VERSION:3.0"));
    card.line(QStringLiteral("N:") + escaped(card.cell(FamilyName)) + QLatin1Char(';') + escaped(card.cell(GivenName))
              + QStringLiteral(";;;"));
    card.line(QStringLiteral("FN:") + escaped(joinPersonName(card.cell(FamilyName), card.cell(GivenName))));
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
    // Other programs read BDAY; the text as the list holds it travels beside
    // it when BDAY cannot hold it as it is.
    if (isIsoDate(card.cell(Birthday))) {
        card.text("BDAY", Birthday);
    } else {
        const QString iso = isoDateOf(card.cell(Birthday));
        if (!iso.isEmpty())
            card.line(QStringLiteral("BDAY:") + iso);
        card.text("X-FONARO-BIRTHDAY", Birthday);
    }
    card.texts({
        {"URL", WebAddress},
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
    std::vector<QByteArray> parts(rows.size() / kTransferRowsPerChunk + 1); // room for every chunk
    parts.resize(size_t(forEachChunk(rows.size(), kTransferRowsPerChunk, [&](qsizetype c, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            appendCard(parts[size_t(c)], rows[r]);
    })));
    return joinedBytes(parts);
}
