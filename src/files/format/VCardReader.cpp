#include "files/format/VCardFormat.h"
#include "platform/core/ProgramError.h"

#include "files/format/ContactFields.h"
#include "files/format/TransferText.h"
#include "files/format/VCardCard.h"
#include "files/format/VCardProperty.h"
#include "platform/core/ParallelWork.h"
#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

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

bool isCardMark(const VCardProperty &p, const char *name)
{
    return p.name == name && p.value.trimmed().toUpper() == "VCARD";
}

// The cards of a run of bytes read from its start, outside any card.
struct CardsRead
{
    std::vector<PackedRow> rows;
    std::vector<QString> uids; // one a row: its UID, for the groups
    std::vector<VCardCardRead> groups;
    int cards = 0; // BEGIN marks met outside any card
    int depth = 0; // cards still open at the end
};

CardsRead readCards(QByteArrayView bytes, const QByteArray &defaultCharset)
{
    CardsRead result;
    std::optional<VCardCardReader> card;
    LogicalLines lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        VCardProperty property;
        if (!parseVCardProperty(line, property))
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
                VCardCardRead read = card->finish();
                card.reset();
                if (read.group) {
                    result.groups.push_back(std::move(read));
                } else if (!read.row.isNull()) {
                    result.rows.push_back(std::move(read.row));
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

// Members of a group in the same file get the group's name in 分类项, after
// any category they have.
void addGroupNames(std::vector<PackedRow> &rows, const std::vector<QString> &uids, const std::vector<VCardCardRead> &groups)
{
    if (groups.empty())
        return;
    QHash<QString, size_t> byUid;
    for (size_t r = 0; r < uids.size() && r < rows.size(); ++r) {
        if (!uids[r].isEmpty() && !byUid.contains(uids[r]))
            byUid.insert(uids[r], r);
    }
    for (const VCardCardRead &group : groups) {
        const QString name = group.groupName.trimmed();
        if (name.isEmpty())
            continue;
        for (const QString &member : group.members) {
            const auto found = byUid.constFind(member);
            if (found == byUid.constEnd())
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

VCardRead readVCards(const QByteArray &input)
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
    std::vector<QString> uids;
    std::vector<VCardCardRead> groups;
    parts.reserve(read.size());
    for (CardsRead &r : read) {
        cards += r.cards;
        parts.push_back(std::move(r.rows));
        uids.insert(uids.end(), std::make_move_iterator(r.uids.begin()), std::make_move_iterator(r.uids.end()));
        groups.insert(groups.end(), std::make_move_iterator(r.groups.begin()), std::make_move_iterator(r.groups.end()));
    }
    if (read.back().depth > 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 张名片不完整（缺少 END:VCARD）").arg(cards));
    if (cards == 0)
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有名片（BEGIN:VCARD）"));
    VCardRead result;
    result.rows = joinedRows(std::move(parts));
    result.groups = int(groups.size());
    addGroupNames(result.rows, uids, groups);
    return result;
}
