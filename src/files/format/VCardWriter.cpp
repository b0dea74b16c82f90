#include "files/format/VCardFormat.h"

#include "files/format/PersonName.h"
#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "files/format/VCardPieces.h"
#include "platform/core/Progress.h"

#include "files/format/ContactDate.h"
#include "files/format/VCardFolding.h"
#include "files/format/VCardNames.h"

#include <QUuid>

#include <initializer_list>
#include <utility>

namespace {

// How a text goes into a property value.
// Room a card's bytes are given at first: most cards of a contact list
// take 300 to 600 octets.
constexpr qsizetype kCardBytesGuess = 512;

enum class Escaping {
    Text, // \\ \, \; and \n for a line break (CR LF, a lone CR or LF)
    List, // the same, the commas kept as the separators of a category list
    None, // as it is
};

// One card's lines, formatted straight into the output's bytes as UTF-8:
// each line is appended whole and folded in place only when it is long.
class CardBytes
{
public:
    explicit CardBytes(QByteArray &out) : m_out(out) {}

    void begin() { m_start = m_out.size(); }
    void ascii(QLatin1StringView text) { m_out.append(text.data(), text.size()); }
    void ascii(char c) { m_out.append(c); }
    void text(QStringView text, Escaping escaping = Escaping::Text);
    void end() { foldVCardLineInPlace(m_out, m_start); }

    void line(QLatin1StringView text)
    {
        begin();
        ascii(text);
        end();
    }
    void line(QLatin1StringView property, QStringView value, Escaping escaping = Escaping::Text)
    {
        begin();
        ascii(property);
        text(value, escaping);
        end();
    }

private:
    QByteArray &m_out;
    qsizetype m_start = 0;
};

// UTF-8 as QString::toUtf8 writes it (a surrogate without its pair becomes
// "?"), escaped on the way.
void CardBytes::text(QStringView text, Escaping escaping)
{
    const qsizetype old = m_out.size();
    m_out.resize(old + text.size() * 3); // the most a unit (or an escape) takes
    char *const begin = m_out.data() + old;
    char *at = begin;
    const char16_t *in = text.utf16();
    const char16_t *const stop = in + text.size();
    while (in < stop) {
        const char16_t c = *in++;
        if (c < 0x80) {
            if (escaping != Escaping::None) {
                switch (c) {
                case u'\\': *at++ = '\\'; *at++ = '\\'; continue;
                case u';': *at++ = '\\'; *at++ = ';'; continue;
                case u',':
                    if (escaping == Escaping::Text)
                        *at++ = '\\';
                    *at++ = ',';
                    continue;
                case u'\r':
                    if (in < stop && *in == u'\n')
                        ++in;
                    *at++ = '\\'; *at++ = 'n';
                    continue;
                case u'\n': *at++ = '\\'; *at++ = 'n'; continue;
                default: break;
                }
            }
            *at++ = char(c);
        } else if (c < 0x800) {
            *at++ = char(0xC0 | (c >> 6));
            *at++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *at++ = char(0xE0 | (c >> 12));
            *at++ = char(0x80 | ((c >> 6) & 0x3F));
            *at++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && in < stop && QChar::isLowSurrogate(*in)) {
            const char32_t u = QChar::surrogateToUcs4(c, *in++);
            *at++ = char(0xF0 | (u >> 18));
            *at++ = char(0x80 | ((u >> 12) & 0x3F));
            *at++ = char(0x80 | ((u >> 6) & 0x3F));
            *at++ = char(0x80 | (u & 0x3F));
        } else {
            *at++ = '?';
        }
    }
    m_out.truncate(old + (at - begin));
}

// A URL is no text: it is written as it is, unless a backslash or a line
// break in it would read back otherwise.
Escaping uriEscaping(QStringView text)
{
    return text.contains(u'\\') || text.contains(u'\r') || text.contains(u'\n') ? Escaping::Text : Escaping::None;
}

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

void appendUid(CardBytes &card, const QUuid &uid)
{
    static constexpr char kHex[] = "0123456789abcdef";
    char text[36];
    int at = 0;
    const auto hex = [&](quint64 value, int digits) {
        for (int d = digits - 1; d >= 0; --d)
            text[at++] = kHex[(value >> (4 * d)) & 0xF];
    };
    hex(uid.data1, 8);
    text[at++] = '-';
    hex(uid.data2, 4);
    text[at++] = '-';
    hex(uid.data3, 4);
    text[at++] = '-';
    hex(uid.data4[0], 2);
    hex(uid.data4[1], 2);
    text[at++] = '-';
    for (int i = 2; i < 8; ++i)
        hex(uid.data4[i], 2);
    card.begin();
    card.ascii(QLatin1StringView("UID:urn:uuid:"));
    card.ascii(QLatin1StringView(text, at));
    card.end();
}

void appendCard(QByteArray &out, const PackedRow &row, const QUuid &uid)
{
    using namespace ContactField;
    QStringView cells[Count];
    row.cells(cells, Count);
    CardBytes card(out);
    // A text property, written only when its field holds text.
    const auto text = [&](QLatin1StringView property, int field) {
        if (!cells[field].isEmpty())
            card.line(property, cells[field]);
    };
    card.line(QLatin1StringView("BEGIN:VCARD"));
    card.line(QLatin1StringView("VERSION:3.0"));
    static const QByteArray prodId = QStringLiteral("PRODID:-//Kontavo//Fonaro %1.%2.%3//ZH")
                                             .arg(FONARO_VERSION_MAJOR)
                                             .arg(FONARO_VERSION_MINOR)
                                             .arg(FONARO_VERSION_PATCH)
                                             .toLatin1();
    card.line(QLatin1StringView(prodId));
    appendUid(card, uid);
    const CardName name = cardNameOf(cells[FamilyName], cells[GivenName]);
    card.begin();
    card.ascii(QLatin1StringView("N:"));
    card.text(name.family);
    card.ascii(';');
    card.text(name.given);
    card.ascii(QLatin1StringView(";;;"));
    card.end();
    card.line(QLatin1StringView("FN:"), displayNameOf(row, name));
    if (!name.nickname.isEmpty())
        card.line(QLatin1StringView("NICKNAME:"), name.nickname);
    // The cells as the list holds them, where N does not; with no name at
    // all, an empty one says that FN is no name to read back.
    if (name.display.isEmpty()) {
        card.line(QLatin1StringView("X-FONARO-FAMILY-NAME:"));
    } else if (name.family != cells[FamilyName] || name.given != cells[GivenName]) {
        text(QLatin1StringView("X-FONARO-FAMILY-NAME:"), FamilyName);
        text(QLatin1StringView("X-FONARO-GIVEN-NAME:"), GivenName);
    }
    text(QLatin1StringView("TITLE:"), JobTitle);
    text(QLatin1StringView("ORG:"), Employer);
    text(QLatin1StringView("TEL;TYPE=WORK,VOICE:"), WorkPhone);
    text(QLatin1StringView("TEL;TYPE=HOME,VOICE:"), HomePhone);
    text(QLatin1StringView("TEL;TYPE=CELL:"), Mobile);
    text(QLatin1StringView("EMAIL;TYPE=INTERNET:"), Email);
    const bool hasAddress = !cells[Street].isEmpty() || !cells[City].isEmpty() || !cells[Province].isEmpty()
        || !cells[PostalCode].isEmpty() || !cells[Country].isEmpty();
    if (hasAddress) {
        card.begin();
        card.ascii(QLatin1StringView("ADR:;;"));
        for (int field : {Street, City, Province, PostalCode, Country}) {
            if (field != Street)
                card.ascii(';');
            card.text(cells[field]);
        }
        card.end();
    }
    // vCard 3.0 knows only whole dates: BDAY:1980-02-29. Any other text (a
    // birthday without a year among them) travels as the list holds it.
    if (!cells[Birthday].isEmpty()) {
        const QString date = normalisedContactDate(cells[Birthday]);
        if (isFullIsoDate(date))
            card.line(QLatin1StringView("BDAY:"), date, Escaping::None);
        if (date != cells[Birthday] || !isFullIsoDate(date))
            text(QLatin1StringView("X-FONARO-BIRTHDAY:"), Birthday);
    }
    if (!cells[WebAddress].isEmpty())
        card.line(QLatin1StringView("URL:"), cells[WebAddress], uriEscaping(cells[WebAddress]));
    text(QLatin1StringView("X-QQ:"), Qq);
    text(QLatin1StringView("X-FONARO-FQQ:"), Fqq);
    text(QLatin1StringView("X-FONARO-ID-CARD:"), IdCard);
    text(QLatin1StringView("NOTE:"), Notes);
    if (!cells[Category].isEmpty())
        card.line(QLatin1StringView("CATEGORIES:"), cells[Category], Escaping::List);
    if (!cells[Private].isEmpty()) {
        card.line(QLatin1StringView("CLASS:PRIVATE"));
        if (cells[Private] != u"私")
            text(QLatin1StringView("X-FONARO-PRIVATE:"), Private);
    }
    card.line(QLatin1StringView("END:VCARD"));
}

} // namespace

namespace {

// The rows of an export cut into pieces, and what makes a piece's bytes.
class CardPieces
{
public:
    CardPieces(std::span<const PackedRow> rows, const VCardWriteOptions &options)
        : m_rows(rows), m_uids(contactUids(rows)),
          m_count((rows.size() + perPiece(options) - 1) / perPiece(options))
    {
    }

    size_t count() const { return m_count; }
    size_t rowsBefore(size_t piece) const { return m_count == 0 ? 0 : m_rows.size() * piece / m_count; }

    void format(size_t piece, QByteArray &out) const
    {
        const size_t begin = rowsBefore(piece);
        const size_t end = rowsBefore(piece + 1);
        out.resize(0); // its memory kept for this piece
        out.reserve(qsizetype(end - begin) * kCardBytesGuess);
        for (size_t r = begin; r < end; ++r)
            appendCard(out, m_rows[r], m_uids[r]);
    }

private:
    static size_t perPiece(const VCardWriteOptions &options)
    {
        return options.rowsPerPiece > 0 ? options.rowsPerPiece : kTransferRowsPerChunk;
    }

    std::span<const PackedRow> m_rows;
    std::vector<QUuid> m_uids;
    size_t m_count;
};

} // namespace

QByteArray writeVCards(std::span<const PackedRow> rows, const VCardWriteOptions &options)
{
    const CardPieces pieces(rows, options);
    std::vector<QByteArray> parts(pieces.count());
    forEachPieceInOrder(
            pieces.count(), options.threads, [&](size_t k) { pieces.format(k, parts[k]); },
            [&](size_t done) { reportProgress(qint64(pieces.rowsBefore(done)), qint64(rows.size())); });
    return joinedBytes(parts);
}

QByteArray writeVCards(std::span<const PackedRow> rows)
{
    return writeVCards(rows, VCardWriteOptions{});
}

void writeVCardFile(const QString &path, std::span<const PackedRow> rows, const VCardWriteOptions &options)
{
    const CardPieces pieces(rows, options);
    writeTransferPieces(path, qsizetype(pieces.count()), options.threads,
                        [&](qsizetype k, QByteArray &buffer) { pieces.format(size_t(k), buffer); });
}
