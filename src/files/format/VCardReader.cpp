#include "files/format/VCardFormat.h"
#include "platform/core/ProgramError.h"

#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "files/format/VCardCard.h"
#include "files/format/VCardProperty.h"
#include "files/format/VCardPieces.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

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
            m_lineStart = m_at;
            if (!nextPhysical(first))
                return false;
        } while (first.isEmpty());
        bool joined = false;
        QByteArrayView current = first;
        if (isQuotedPrintableLine(first)) {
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

    // Where the line last given starts, and where the next one is looked for.
    qsizetype lineStart() const { return m_lineStart; }
    qsizetype position() const { return m_at; }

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
        // The first CR or LF, found by the library's fast search for each.
        const char *const data = m_bytes.data();
        const qsizetype size = m_bytes.size();
        const void *lf = std::memchr(data + at, '\n', size_t(size - at));
        qsizetype end = lf ? static_cast<const char *>(lf) - data : size;
        if (const void *cr = std::memchr(data + at, '\r', size_t(end - at)))
            end = static_cast<const char *>(cr) - data;
        line = m_bytes.sliced(at, end - at);
        if (end < m_bytes.size() && m_bytes[end] == '\r' && end + 1 < m_bytes.size() && m_bytes[end + 1] == '\n')
            ++end;
        at = end + 1;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    qsizetype m_lineStart = 0;
    QByteArray m_joined;
};

// UTF-8 throughout, judged on the unfolded text: a writer that folds by
// octets may cut a character in two. Judged piece by piece: a piece starts
// and ends at a line end, which no character spans.
bool isUtf8Throughout(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return true;
    LogicalLines lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        if (!line.isValidUtf8())
            return false;
    }
    return true;
}

bool isCardMark(const VCardProperty &p, const char *name)
{
    return p.name == name && QByteArrayView(p.value).trimmed().compare("VCARD", Qt::CaseInsensitive) == 0;
}

// Where a row's card lies and a check-sum of its UID: enough to find the
// members of a group without keeping a million UIDs as text. A row whose
// check-sum matches a member's has its card read again for the UID itself.
struct CardPlace
{
    qsizetype begin = 0; // in the bytes of the whole file
    qsizetype end = 0;
    size_t uidSum = 0; // 0: no UID
};

size_t uidSum(const QString &uid)
{
    return uid.isEmpty() ? 0 : (qHash(uid) | 1);
}

// The cards of a run of bytes read from its start, outside any card.
struct CardsRead
{
    std::vector<PackedRow> rows;
    std::vector<CardPlace> places; // one a row
    std::vector<QString> uids;     // one a row, when asked for
    std::vector<VCardCardRead> groups;
    int cards = 0; // BEGIN marks met outside any card
    int depth = 0; // cards still open at the end
};

// `offset`: where the bytes lie in the whole file.
CardsRead readCards(QByteArrayView bytes, qsizetype offset, const QByteArray &defaultCharset, bool keepUids = false)
{
    CardsRead result;
    std::optional<VCardCardReader> card;
    LogicalLines lines(bytes);
    QByteArrayView line;
    qsizetype cardBegin = 0;
    while (lines.next(line)) {
        VCardProperty property;
        if (!parseVCardProperty(line, property))
            continue;
        if (isCardMark(property, "BEGIN")) {
            if (result.depth++ == 0) {
                card.emplace(defaultCharset);
                cardBegin = lines.lineStart();
                ++result.cards;
            }
            continue;
        }
        if (isCardMark(property, "END")) {
            if (result.depth == 0)
                continue;
            if (--result.depth == 0) {
                VCardCardRead read = card->finish();
                card.reset();
                if (read.group) {
                    result.groups.push_back(std::move(read));
                } else if (!read.row.isNull()) {
                    result.rows.push_back(std::move(read.row));
                    result.places.push_back({offset + cardBegin, offset + lines.position(), uidSum(read.uid)});
                    if (keepUids)
                        result.uids.push_back(std::move(read.uid));
                }
            }
            continue;
        }
        if (result.depth == 1)
            card->add(std::move(property));
    }
    return result;
}

// Pieces many enough per thread that the threads finish together, not so
// small that handing them over costs more than it spreads (as the contact
// file's reader chooses them).
constexpr qsizetype kSmallestPiece = 192 << 10;
constexpr qsizetype kLargestPiece = 1 << 20;
constexpr int kPiecesPerThread = 32;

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

// Members of a group in the same file get the group's name in 分类项, after
// any category they have. A member is the first row with its UID.
void addGroupNames(QByteArrayView bytes, const QByteArray &defaultCharset, std::vector<PackedRow> &rows,
                   const std::vector<CardPlace> &places, const std::vector<VCardCardRead> &groups)
{
    if (groups.empty())
        return;
    QSet<size_t> memberSums;
    for (const VCardCardRead &group : groups) {
        for (const QString &member : group.members)
            memberSums.insert(uidSum(member));
    }
    // The rows that may be members, by check-sum, each in order.
    QHash<size_t, QList<size_t>> candidates;
    for (size_t r = 0; r < places.size() && r < rows.size(); ++r) {
        if (places[r].uidSum != 0 && memberSums.contains(places[r].uidSum))
            candidates[places[r].uidSum].append(r);
    }
    QHash<size_t, QString> uidOf; // the candidates' UIDs, read again
    const auto rowUid = [&](size_t r) {
        const auto known = uidOf.constFind(r);
        if (known != uidOf.constEnd())
            return *known;
        const CardPlace &place = places[r];
        const CardsRead again
            = readCards(bytes.sliced(place.begin, place.end - place.begin), place.begin, defaultCharset, true);
        const QString uid = again.uids.empty() ? QString() : again.uids.front();
        uidOf.insert(r, uid);
        return uid;
    };
    QHash<QString, std::optional<size_t>> byUid; // the members found, or none
    const auto memberRow = [&](const QString &member) -> std::optional<size_t> {
        const auto found = byUid.constFind(member);
        if (found != byUid.constEnd())
            return *found;
        std::optional<size_t> row;
        for (const size_t r : candidates.value(uidSum(member))) {
            if (rowUid(r) == member) {
                row = r;
                break;
            }
        }
        byUid.insert(member, row);
        return row;
    };
    for (const VCardCardRead &group : groups) {
        const QString name = group.groupName.trimmed();
        if (name.isEmpty())
            continue;
        for (const QString &member : group.members) {
            if (member.isEmpty())
                continue;
            const std::optional<size_t> found = memberRow(member);
            if (!found)
                continue;
            PackedRow &row = rows[*found];
            const QString category = row.cell(ContactField::Category).toString();
            const QStringList have = category.split(u',', Qt::SkipEmptyParts);
            if (have.contains(name))
                continue;
            row = row.withCell(ContactField::Category, category.isEmpty() ? name : category + u',' + name);
        }
    }
}

} // namespace

VCardRead readVCards(const QByteArray &input, const VCardReadOptions &options)
{
    QByteArray decoded; // a UTF-16 file, as UTF-8
    QByteArrayView bytes = input;
    if (input.startsWith("\xFF\xFE") || input.startsWith("\xFE\xFF")) {
        decoded = decodeContactFile(input).toUtf8();
        bytes = decoded;
    } else if (input.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    const int threads = options.threads > 0 ? options.threads : parallelThreads();
    const qsizetype pieceBytes = options.pieceBytes > 0
        ? options.pieceBytes
        : std::clamp<qsizetype>(bytes.size() / (kPiecesPerThread * threads), kSmallestPiece, kLargestPiece);

    // Pieces of whole cards, each read on a thread; should a piece end
    // inside a card (a card within a card, or a mark line inside a value),
    // the file is read again in one piece.
    std::vector<qsizetype> starts{0};
    while (starts.back() < bytes.size())
        starts.push_back(cardRunStart(bytes, starts.back() + pieceBytes));
    const size_t pieces = starts.size() - 1;
    const auto piece = [&](size_t k) { return bytes.sliced(starts[k], starts[k + 1] - starts[k]); };

    std::unique_ptr<std::atomic<bool>[]> utf8(new std::atomic<bool>[std::max<size_t>(pieces, 1)]);
    forEachPieceInOrder(pieces, threads, [&](size_t k) { utf8[k] = isUtf8Throughout(piece(k)); }, [](size_t) {});
    const bool allUtf8 = std::all_of(utf8.get(), utf8.get() + pieces, [](const std::atomic<bool> &b) { return b.load(); });
    const QByteArray defaultCharset = allUtf8 ? QByteArray("UTF-8") : QByteArray("GB18030");

    std::vector<CardsRead> read(std::max<size_t>(pieces, 1));
    if (pieces > 1) {
        forEachPieceInOrder(
                pieces, threads, [&](size_t k) { read[k] = readCards(piece(k), starts[k], defaultCharset); },
                [&](size_t done) { reportProgress(starts[done], bytes.size()); });
    }
    const bool piecesHold = pieces > 1 && std::all_of(read.begin(), read.end() - 1, [](const CardsRead &r) {
        return r.depth == 0;
    });
    if (!piecesHold) {
        read.assign(1, readCards(bytes, 0, defaultCharset));
        reportProgress(bytes.size(), bytes.size());
    }

    int cards = 0;
    std::vector<std::vector<PackedRow>> parts;
    std::vector<CardPlace> places;
    std::vector<VCardCardRead> groups;
    parts.reserve(read.size());
    for (CardsRead &r : read) {
        cards += r.cards;
        parts.push_back(std::move(r.rows));
        groups.insert(groups.end(), std::make_move_iterator(r.groups.begin()), std::make_move_iterator(r.groups.end()));
    }
    if (read.back().depth > 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 张名片不完整（缺少 END:VCARD）").arg(cards));
    if (cards == 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有名片（BEGIN:VCARD）"));
    if (!groups.empty()) {
        for (CardsRead &r : read)
            places.insert(places.end(), r.places.begin(), r.places.end());
    }
    read.clear();
    VCardRead result;
    result.rows = joinedRows(std::move(parts));
    result.groups = int(groups.size());
    addGroupNames(bytes, defaultCharset, result.rows, places, groups);
    return result;
}

VCardRead readVCards(const QByteArray &input)
{
    return readVCards(input, VCardReadOptions{});
}
