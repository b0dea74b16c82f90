#include "files/format/VCardFormat.h"
#include "platform/core/ProgramError.h"

#include "files/format/PersonName.h"
#include "files/format/ImportedContact.h"
#include "files/format/TransferText.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QList>
#include <optional>
#include <QStringDecoder>
#include <QStringList>

namespace {

// One property line after unfolding: "[group.]NAME;params:value".
struct Property
{
    QByteArray name;       // upper case, without the group
    QList<QByteArray> types; // TYPE values and bare 2.1 parameters, upper case
    QByteArray encoding;   // upper case
    QByteArray charset;
    QByteArray valueType;  // VALUE=..., upper case
    QByteArray value;      // raw, still encoded
};

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

// Index of the colon that ends the name and parameters; quoted parameter
// values may hold colons.
qsizetype valueColon(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

// How a part of a line is written: parameters may hold separators inside
// double quotes, values behind a backslash (\n \N \\ \, \; \:; an unknown
// escape keeps its backslash).
enum class Protection { Quotes, Escapes };

// Splits `text` at each `separator` that is not protected (nowhere when there
// is none) and takes the quotes or escapes away. Parameters are split as
// bytes, values only as decoded text: a GBK character may hold the byte of a
// backslash.
template <typename Part, typename Text>
QList<Part> splitParts(Text text, std::optional<char16_t> separator, Protection protection)
{
    QList<Part> parts;
    Part part;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        if (protection == Protection::Quotes && c == u'"') {
            quoted = !quoted;
        } else if (protection == Protection::Escapes && c == u'\\' && i + 1 < text.size()) {
            const auto next = text[++i];
            if (next == u'n' || next == u'N') {
                part += decltype(c)(u'\n');
            } else if (next == u'\\' || next == u',' || next == u';' || next == u':') {
                part += next;
            } else {
                part += c;
                part += next;
            }
        } else if (separator && c == *separator && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

QList<QByteArray> splitOutsideQuotes(QByteArrayView text, char separator)
{
    return splitParts<QByteArray>(text, char16_t(separator), Protection::Quotes);
}

bool isQuotedPrintable(QByteArrayView line)
{
    const qsizetype colon = valueColon(line);
    return colon > 0 && line.first(colon).toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

bool parseProperty(QByteArrayView line, Property &property)
{
    const qsizetype colon = valueColon(line);
    if (colon <= 0)
        return false;
    const QList<QByteArray> head = splitOutsideQuotes(line.first(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        const QByteArray key = (eq >= 0 ? param.left(eq) : QByteArray()).trimmed().toUpper();
        const QByteArray value = (eq >= 0 ? param.mid(eq + 1) : param).trimmed();
        if (key == "ENCODING") {
            property.encoding = value.toUpper();
        } else if (key == "VALUE") {
            property.valueType = value.toUpper();
        } else if (key == "CHARSET") {
            property.charset = value;
        } else if (key == "TYPE" || key.isEmpty()) {
            const QByteArray upper = value.toUpper();
            if (key.isEmpty() && (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT")) {
                property.encoding = upper;
                continue;
            }
            for (const QByteArray &type : upper.split(','))
                property.types << type.trimmed();
        }
    }
    property.value = line.sliced(colon + 1).toByteArray();
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Soft line breaks are already gone: the lines were joined where they ended
// in "=".
QByteArray quotedPrintableDecoded(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out += char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else if (value[i] == '=' && i + 1 == value.size()) {
            // a soft break at the very end of the value
        } else {
            out += value[i];
        }
    }
    return out;
}

// The components of a structured value, unescaped.
QStringList components(QStringView value, std::optional<char16_t> separator)
{
    return splitParts<QString>(value, separator, Protection::Escapes);
}

QString unescaped(QStringView value)
{
    return components(value, std::nullopt).first();
}

QString joinedNonEmpty(const QStringList &parts, QStringView separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(separator);
}

class CardReader
{
public:
    explicit CardReader(QByteArray defaultCharset) : m_defaultCharset(std::move(defaultCharset)) {}

    void read(const Property &p)
    {
        using namespace ContactField;
        if (p.encoding == "B" || p.encoding == "BASE64")
            return;
        const QString value = text(p);
        const QByteArray &n = p.name;
        if (n == "VERSION") {
            m_version = p.value.trimmed();
        } else if (n == "N") {
            const QStringList c = components(value, u';');
            const QString given = joinedNonEmpty({c.value(1), c.value(2)}, u" ");
            if (!c.value(0).isEmpty() || !given.isEmpty()) {
                m_contact.offer(FamilyName, c.value(0), QStringLiteral("姓名"));
                m_contact.offer(GivenName, given, QStringLiteral("姓名"));
                m_hasName = true;
            }
            // "Dr.", "Jr.": the list has no column for them.
            if (!c.value(3).isEmpty())
                m_contact.addNote(QStringLiteral("姓名前缀"), c.value(3));
            if (!c.value(4).isEmpty())
                m_contact.addNote(QStringLiteral("姓名后缀"), c.value(4));
        } else if (n == "NICKNAME") {
            m_contact.addNote(QStringLiteral("昵称"), unescaped(value));
        } else if (n == "FN") {
            if (m_fullName.isEmpty())
                m_fullName = unescaped(value);
        } else if (n == "TITLE") {
            m_contact.offer(JobTitle, unescaped(value));
        } else if (n == "ORG") {
            m_contact.offer(Employer, joinedNonEmpty(components(value, u';'), u" "));
        } else if (n == "TEL") {
            readTel(p, unescaped(value));
        } else if (n == "EMAIL") {
            m_contact.offer(Email, unescaped(value));
        } else if (n == "ADR") {
            readAddress(components(value, u';'));
        } else if (n == "BDAY") {
            m_contact.offer(Birthday, unescaped(value));
        } else if (n == "X-FONARO-BIRTHDAY") {
            m_contact.set(Birthday, unescaped(value)); // the list's own text over its BDAY form
        } else if (n == "URL") {
            m_contact.offer(WebAddress, unescaped(value));
        } else if (n == "X-QQ") {
            m_contact.offer(Qq, unescaped(value));
        } else if (n == "IMPP") {
            const QString address = unescaped(value);
            if (address.startsWith(QLatin1String("qq:"), Qt::CaseInsensitive))
                m_contact.offer(Qq, address.mid(3));
        } else if (n == "NOTE") {
            m_contact.offer(Notes, unescaped(value));
        } else if (n == "CATEGORIES") {
            m_contact.offer(Category, unescaped(value));
        } else if (n == "CLASS") {
            const QString level = unescaped(value).trimmed().toUpper();
            if ((level == u"PRIVATE" || level == u"CONFIDENTIAL") && m_contact.isEmpty(Private))
                m_contact.set(Private, QStringLiteral("私"));
        } else if (n == "X-FONARO-PRIVATE") {
            m_contact.set(Private, unescaped(value));
        } else if (n == "X-FONARO-FQQ") {
            m_contact.offer(Fqq, unescaped(value));
        } else if (n == "X-FONARO-ID-CARD") {
            m_contact.offer(IdCard, unescaped(value));
        }
    }

    bool hasContent() const
    {
        return m_contact.hasContent() || !m_fullName.trimmed().isEmpty() || !m_untypedNumbers.isEmpty();
    }

    PackedRow take()
    {
        // A number without a type takes 手机 only when no typed mobile did.
        for (const QString &number : std::as_const(m_untypedNumbers))
            m_contact.offer(ContactField::Mobile, number, QStringLiteral("电话"));
        // A company's card names the company in FN; that is no person's name.
        const bool company = m_fullName.trimmed() == m_contact.value(ContactField::Employer).trimmed();
        if (!m_hasName && !m_fullName.trimmed().isEmpty() && !company) {
            const NameParts parts = splitPersonName(m_fullName);
            m_contact.set(ContactField::FamilyName, parts.family);
            m_contact.set(ContactField::GivenName, parts.given);
        }
        return m_contact.take();
    }

private:
    QString text(const Property &p) const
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

    void readTel(const Property &p, QString number)
    {
        using namespace ContactField;
        // A 4.0 number may be written as a tel: address.
        const bool uri = p.valueType == "URI" || m_version.startsWith('4');
        if (uri && number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        const auto has = [&](const char *type) { return p.types.contains(QByteArray(type)); };
        if (has("FAX"))
            m_contact.addNote(QStringLiteral("传真"), number);
        else if (has("PAGER"))
            m_contact.addNote(QStringLiteral("寻呼机"), number);
        else if (has("CELL") || has("MOBILE") || has("IPHONE"))
            m_contact.offer(Mobile, number);
        else if (has("WORK"))
            m_contact.offer(WorkPhone, number);
        else if (has("HOME"))
            m_contact.offer(HomePhone, number);
        else
            m_untypedNumbers << number;
    }

    void readAddress(const QStringList &c)
    {
        using namespace ContactField;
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

    QByteArray m_defaultCharset;
    QByteArray m_version;
    ImportedContact m_contact;
    QString m_fullName;
    QStringList m_untypedNumbers;
    bool m_hasName = false;
};

// The logical lines of a vCard file, one after the other: a physical line
// (ended by CR LF, LF or CR) that starts with a space or a tab continues the
// one before, without that one whitespace; a QUOTED-PRINTABLE line that ends
// in "=" continues on the next line whatever that starts with. Empty lines
// are skipped. A line that needs no joining is a view into the bytes.
class LogicalLines
{
public:
    explicit LogicalLines(QByteArrayView bytes) : m_bytes(bytes) {}

    bool next(QByteArrayView &line)
    {
        QByteArrayView first;
        do {
            if (!nextPhysical(first))
                return false;
        } while (first.isEmpty());
        bool joined = false;
        QByteArrayView current = first;
        if (isQuotedPrintable(first)) {
            QByteArrayView more;
            while (current.endsWith('=') && nextPhysical(more)) {
                if (!joined)
                    m_joined = first.toByteArray();
                joined = true;
                m_joined.chop(1);
                m_joined += more;
                current = m_joined;
            }
        }
        QByteArrayView continuation;
        while (peekPhysical(continuation) && !continuation.isEmpty() && isWhitespace(continuation[0])) {
            nextPhysical(continuation);
            if (!joined)
                m_joined = current.toByteArray();
            joined = true;
            m_joined += continuation.sliced(1);
        }
        line = joined ? QByteArrayView(m_joined) : current;
        return true;
    }

private:
    bool peekPhysical(QByteArrayView &line) const
    {
        qsizetype at = m_at;
        return physicalAt(at, line);
    }
    bool nextPhysical(QByteArrayView &line) { return physicalAt(m_at, line); }

    bool physicalAt(qsizetype &at, QByteArrayView &line) const
    {
        if (at >= m_bytes.size())
            return false;
        qsizetype end = at;
        while (end < m_bytes.size() && m_bytes[end] != '\r' && m_bytes[end] != '\n')
            ++end;
        line = m_bytes.sliced(at, end - at);
        if (end < m_bytes.size() && m_bytes[end] == '\r' && end + 1 < m_bytes.size() && m_bytes[end + 1] == '\n')
            ++end;
        at = end + 1;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    QByteArray m_joined;
};

// UTF-8 throughout, judged on the unfolded text: a writer that folds by
// octets may cut a character in two.
bool isUtf8Throughout(QByteArrayView bytes)
{
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = whole.decode(bytes);
    if (!whole.hasError())
        return true;
    LogicalLines lines(bytes);
    QByteArrayView line;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    while (lines.next(line)) {
        const QString lineText = utf8.decode(line);
        if (utf8.hasError())
            return false;
    }
    return true;
}

bool isCardMark(const Property &p, const char *name)
{
    return p.name == name && p.value.trimmed().toUpper() == "VCARD";
}

// The cards of a run of bytes read from its start, outside any card.
struct CardsRead
{
    std::vector<PackedRow> rows;
    int cards = 0; // BEGIN marks met outside any card
    int depth = 0; // cards still open at the end
};

CardsRead readCards(QByteArrayView bytes, const QByteArray &defaultCharset)
{
    CardsRead result;
    std::optional<CardReader> card;
    LogicalLines lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        Property property;
        if (!parseProperty(line, property))
            continue;
        if (isCardMark(property, "BEGIN")) {
            if (result.depth++ == 0) {
                card.emplace(defaultCharset);
                ++result.cards;
            }
            continue;
        }
        if (isCardMark(property, "END")) {
            if (result.depth == 0)
                continue;
            if (--result.depth == 0) {
                if (card->hasContent())
                    result.rows.push_back(card->take());
                card.reset();
            }
            continue;
        }
        if (result.depth == 1)
            card->read(property);
    }
    return result;
}

// Bytes of a file per run read on one thread.
constexpr qsizetype kCardRunBytes = qsizetype(1) << 20;

// Where a run of cards may start, at or after `from`: a line that is just
// BEGIN:VCARD, after an LF, the line before not ending in "=" (a
// quoted-printable value would go on across it); bytes.size() when none.
// Whether a cut starts outside any card is known only once the run before it
// is read: readVCards checks that it ended outside one.
qsizetype cardRunStart(QByteArrayView bytes, qsizetype from)
{
    static constexpr QByteArrayView kBegin("BEGIN:VCARD");
    for (qsizetype at = from; at < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', at);
        if (lf < 0)
            break;
        const qsizetype start = lf + 1;
        const QByteArrayView rest = bytes.sliced(start);
        const qsizetype before = lf > 0 && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        if (rest.size() > kBegin.size() && rest.first(kBegin.size()).compare(kBegin, Qt::CaseInsensitive) == 0
            && (rest[kBegin.size()] == '\r' || rest[kBegin.size()] == '\n')
            && (before == 0 || bytes[before - 1] != '='))
            return start;
        at = start;
    }
    return bytes.size();
}

} // namespace

std::vector<PackedRow> readVCards(const QByteArray &input)
{
    QByteArray bytes = input;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        bytes = decodeContactFile(bytes).toUtf8();
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    const QByteArray defaultCharset = isUtf8Throughout(bytes) ? QByteArray("UTF-8") : QByteArray("GB18030");

    // Runs of whole cards read on every core; should a run end inside a card
    // (a card within a card, or a mark line inside a value), the file is read
    // again in one piece.
    std::vector<qsizetype> starts{0};
    while (starts.back() < bytes.size())
        starts.push_back(cardRunStart(bytes, starts.back() + kCardRunBytes));
    const qsizetype runs = qsizetype(starts.size()) - 1;
    std::vector<CardsRead> read(size_t(std::max<qsizetype>(runs, 1)));
    if (runs > 1) {
        forEachInWaves(
                runs, threadsFor(size_t(runs), 1),
                [&](qsizetype r) {
                    const qsizetype begin = starts[size_t(r)];
                    read[size_t(r)] = readCards(QByteArrayView(bytes).sliced(begin, starts[size_t(r) + 1] - begin),
                                                defaultCharset);
                },
                [&](qsizetype done) { reportProgress(starts[size_t(done)], bytes.size()); });
    }
    const bool runsHold = runs > 1 && std::all_of(read.begin(), read.end() - 1, [](const CardsRead &r) {
        return r.depth == 0;
    });
    if (!runsHold) {
        read.assign(1, readCards(bytes, defaultCharset));
        reportProgress(bytes.size(), bytes.size());
    }

    int cards = 0;
    std::vector<std::vector<PackedRow>> parts;
    parts.reserve(read.size());
    for (CardsRead &r : read) {
        cards += r.cards;
        parts.push_back(std::move(r.rows));
    }
    if (read.back().depth > 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 张名片不完整（缺少 END:VCARD）").arg(cards));
    if (cards == 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有名片（BEGIN:VCARD）"));
    return joinedRows(std::move(parts));
}
