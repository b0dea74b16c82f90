#include "platform/grid/model/RowStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <numeric>
#include <unordered_set>

namespace {

// A PackedRow is one pointer that refers to nothing at its own address, so a
// run of rows shifts by one memmove of their handles, as plain pointers would,
// not by a move assignment (a release check and two stores) per row: deleting
// the first of a million rows moves 8 MB once.
static_assert(sizeof(PackedRow) == sizeof(void *));

void eraseRow(std::vector<PackedRow> &rows, size_t at)
{
    const PackedRow gone = std::move(rows[at]);
    PackedRow *const data = rows.data();
    std::memmove(static_cast<void *>(data + at), data + at + 1, (rows.size() - at - 1) * sizeof(PackedRow));
    // The last place's handle now lives one place up: it is overwritten, not released.
    new (data + rows.size() - 1) PackedRow();
    rows.pop_back();
}

void insertRow(std::vector<PackedRow> &rows, size_t at, PackedRow row)
{
    rows.emplace_back();
    PackedRow *const data = rows.data();
    std::memmove(static_cast<void *>(data + at + 1), data + at, (rows.size() - at - 1) * sizeof(PackedRow));
    new (data + at) PackedRow(std::move(row));
}

// Room for one more element, growing as push_back would: so that the push
// that follows cannot fail after another list has grown already.
template<typename T>
void roomForOneMore(std::vector<T> &list)
{
    if (list.size() == list.capacity())
        list.reserve(std::max<size_t>(16, 2 * list.capacity()));
}

} // namespace

RowStore::HeadRef RowStore::storeHead(QStringView text)
{
    if (text.isNull())
        return {};
    // The text may be a view of this very buffer, which may move on growth.
    const char16_t *const data = m_headText.data();
    if (!text.isEmpty() && text.utf16() >= data && text.utf16() < data + m_headText.size()) {
        const QString copy = text.toString();
        return storeHead(copy);
    }
    const HeadRef ref{quint32(m_headText.size()), quint32(text.size())};
    m_headText.insert(m_headText.end(), text.utf16(), text.utf16() + text.size());
    return ref;
}

void RowStore::dropHead(const HeadRef &ref)
{
    if (ref.size != kNullHead)
        m_deadHeadUnits += ref.size;
}

void RowStore::compactHeadsIfWasteful()
{
    if (m_deadHeadUnits < 4096 || m_deadHeadUnits * 2 < qsizetype(m_headText.size()))
        return;
    std::vector<char16_t> text;
    text.reserve(m_headText.size() - size_t(m_deadHeadUnits));
    for (HeadRef &ref : m_heads) {
        if (ref.size == kNullHead)
            continue;
        const quint32 at = quint32(text.size());
        text.insert(text.end(), m_headText.begin() + ref.at, m_headText.begin() + ref.at + ref.size);
        ref.at = at;
    }
    m_headText = std::move(text);
    m_deadHeadUnits = 0;
}

// Every change below allocates what it needs before it changes anything, so
// that memory running out (std::bad_alloc) leaves the store as it was: heads
// and bodies always the same in number.

void RowStore::resize(int rows)
{
    m_heads.reserve(size_t(rows));
    m_bodies.reserve(size_t(rows));
    for (size_t r = size_t(rows); r < m_heads.size(); ++r)
        dropHead(m_heads[r]);
    m_heads.resize(size_t(rows));
    m_bodies.resize(size_t(rows));
    compactHeadsIfWasteful();
    // Rows that come have no number; rows that go take theirs along.
    countBrokenFrom(rows);
    if (m_observer)
        m_observer->rowsResized(*this, rows);
}

QStringView RowStore::head(int row) const
{
    const HeadRef &ref = m_heads[size_t(row)];
    if (ref.size == kNullHead)
        return {};
    return QStringView(m_headText.data() + ref.at, qsizetype(ref.size));
}

void RowStore::setHead(int row, QStringView text)
{
    HeadRef &ref = m_heads[size_t(row)];
    if (ref.size != kNullHead && !text.isNull() && text.size() <= qsizetype(ref.size)) {
        // In place; the units left over are dead.
        std::copy(text.utf16(), text.utf16() + text.size(), m_headText.begin() + ref.at);
        m_deadHeadUnits += ref.size - quint32(text.size());
        ref.size = quint32(text.size());
    } else {
        const HeadRef stored = storeHead(text);
        dropHead(m_heads[size_t(row)]);
        m_heads[size_t(row)] = stored;
        compactHeadsIfWasteful();
    }
    noteHead(row, head(row));
    if (m_observer)
        m_observer->rowWritten(*this, row);
}

QStringView RowStore::cell(int row, int col) const
{
    if (col == 0)
        return head(row);
    return m_bodies[size_t(row)].cell(col - 1);
}

void RowStore::setCell(int row, int col, QStringView text)
{
    if (col == 0) {
        setHead(row, text);
        return;
    }
    PackedRow &body = m_bodies[size_t(row)];
    body = body.withCell(col - 1, text);
    if (m_observer)
        m_observer->rowWritten(*this, row);
}

void RowStore::appendRow(QStringView head, PackedRow body)
{
    roomForOneMore(m_heads);
    roomForOneMore(m_bodies);
    m_heads.push_back(storeHead(head));
    m_bodies.push_back(std::move(body));
    noteHead(rowCount() - 1, this->head(rowCount() - 1));
    if (m_observer)
        m_observer->rowsAppended(*this, rowCount() - 1, 1);
}

void RowStore::appendNumberedRows(std::vector<PackedRow> &&bodies, int firstNumber)
{
    const size_t added = bodies.size();
    const size_t total = m_heads.size() + added;
    // The new rows go on counting when the old ones count up to them.
    const bool counting = headsCountRows() && rowCount() >= m_countStart && firstNumber == rowCount() - m_countStart + 1;
    const bool intoTheNewList = added > m_bodies.size() && bodies.capacity() >= total;
    m_heads.reserve(total);
    // Ten digits and a sign at most per number.
    m_headText.reserve(m_headText.size() + 11 * added);
    if (!intoTheNewList)
        m_bodies.reserve(total);
    char digits[16];
    for (size_t i = 0; i < added; ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, firstNumber + int(i)).ptr;
        m_heads.push_back({quint32(m_headText.size()), quint32(end - digits)});
        m_headText.insert(m_headText.end(), digits, end);
    }
    if (intoTheNewList) {
        // The few rows already here go in front of the new ones, so that a
        // million new handles are not copied into a second list.
        bodies.insert(bodies.begin(), std::make_move_iterator(m_bodies.begin()),
                      std::make_move_iterator(m_bodies.end()));
        m_bodies.swap(bodies);
    } else {
        m_bodies.reserve(total);
        for (PackedRow &body : bodies)
            m_bodies.push_back(std::move(body));
    }
    bodies.clear();
    if (counting)
        m_counted += int(added);
    if (m_observer)
        m_observer->rowsAppended(*this, int(total - added), int(added));
}

void RowStore::spreadTabbed(int row, int firstCol, int lastCol, QStringView line)
{
    qsizetype pos = 0;
    bool more = true;
    auto nextPiece = [&]() {
        const qsizetype tab = line.indexOf(u'\t', pos);
        const qsizetype end = tab < 0 ? line.size() : tab;
        const QStringView piece = line.mid(pos, end - pos);
        more = tab >= 0;
        pos = end + 1;
        return piece;
    };

    // The head is written once the new body is made: a body that cannot be
    // made changes neither.
    int col = firstCol;
    QStringView head;
    if (col == 0 && col <= lastCol) {
        head = nextPiece();
        ++col;
    }
    if (col > lastCol || !more) {
        if (firstCol == 0 && lastCol >= 0)
            setHead(row, head);
        return;
    }

    const PackedRow &old = m_bodies[size_t(row)];
    m_builder.clear();
    int k = 0;
    for (; k < col - 1; ++k)
        m_builder.append(old.cell(k));
    for (; more && k < lastCol; ++k)
        m_builder.append(nextPiece());
    for (; k < old.cellCount(); ++k)
        m_builder.append(old.cell(k));
    PackedRow body = m_builder.take();
    if (firstCol == 0)
        setHead(row, head);
    m_bodies[size_t(row)] = std::move(body);
    if (m_observer)
        m_observer->rowWritten(*this, row);
}

void RowStore::removeBodyKeepingHeads(int row, int keptBodyCells)
{
    if (keptBodyCells <= 0) {
        eraseRow(m_bodies, size_t(row));
    } else {
        // Row r keeps its own fixed cells and takes the rest of row r + 1;
        // every new body is made before the first goes in.
        std::vector<PackedRow> moved;
        moved.reserve(m_bodies.size() - size_t(row));
        m_builder.clear();
        for (size_t r = size_t(row); r + 1 < m_bodies.size(); ++r) {
            const PackedRow &below = m_bodies[r + 1];
            const int count = std::max(below.cellCount(), keptBodyCells);
            for (int k = 0; k < count; ++k)
                m_builder.append(k < keptBodyCells ? m_bodies[r].cell(k) : below.cell(k));
            moved.push_back(m_builder.take());
        }
        std::move(moved.begin(), moved.end(), m_bodies.begin() + row);
        m_bodies.pop_back();
    }
    dropHead(m_heads.back());
    m_heads.pop_back();
    compactHeadsIfWasteful();
    countBrokenFrom(rowCount()); // the heads stayed where they were
    if (m_observer)
        m_observer->bodyRemovedKeepingHeads(*this, row, keptBodyCells);
}

void RowStore::insertBodyKeepingHeads(int row, PackedRow body, QString lastHead)
{
    roomForOneMore(m_heads);
    roomForOneMore(m_bodies);
    const HeadRef head = storeHead(lastHead);
    insertRow(m_bodies, size_t(row), std::move(body));
    m_heads.push_back(head);
    noteHead(rowCount() - 1, this->head(rowCount() - 1));
    if (m_observer)
        m_observer->bodyInsertedKeepingHeads(*this, row);
}

void RowStore::removeRow(int row)
{
    eraseRow(m_bodies, size_t(row));
    dropHead(m_heads[size_t(row)]);
    m_heads.erase(m_heads.begin() + row);
    compactHeadsIfWasteful();
    countBrokenFrom(row); // the later heads moved up with their rows
    if (m_observer)
        m_observer->rowRemoved(*this, row);
}

void RowStore::truncateBodies(int bodyCells)
{
    std::vector<std::pair<size_t, PackedRow>> cut;
    for (size_t r = 0; r < m_bodies.size(); ++r) {
        if (m_bodies[r].cellCount() > bodyCells)
            cut.emplace_back(r, m_bodies[r].leftCells(bodyCells));
    }
    for (auto &[r, body] : cut)
        m_bodies[r] = std::move(body);
    if (m_observer)
        m_observer->bodiesTruncated(*this, bodyCells);
}

void RowStore::permute(int first, const std::vector<int> &order)
{
    std::vector<HeadRef> heads(order.size());
    std::vector<PackedRow> bodies(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        heads[i] = m_heads[size_t(first + order[i])];
        bodies[i] = std::move(m_bodies[size_t(first + order[i])]);
    }
    std::move(heads.begin(), heads.end(), m_heads.begin() + first);
    std::move(bodies.begin(), bodies.end(), m_bodies.begin() + first);
    if (!order.empty())
        recount(first, first + int(order.size()) - 1);
    if (m_observer)
        m_observer->rowsPermuted(*this, first, order);
}

RowStore::RowStore(const RowStore &other)
    : m_heads(other.m_heads),
      m_headText(other.m_headText),
      m_deadHeadUnits(other.m_deadHeadUnits),
      m_bodies(other.m_bodies),
      m_countStart(other.m_countStart),
      m_counted(other.m_counted)
{
}

RowStore &RowStore::operator=(const RowStore &other)
{
    if (this != &other) {
        RowStore copy(other);
        copy.m_observer = m_observer;
        *this = std::move(copy);
    }
    return *this;
}

void RowStore::reverse(int first, int last)
{
    // The observer hears of it as the permutation it is, made before
    // anything moves.
    std::vector<int> order;
    if (m_observer) {
        order.resize(size_t(last - first + 1));
        std::iota(order.rbegin(), order.rend(), 0);
    }
    std::reverse(m_heads.begin() + first, m_heads.begin() + last + 1);
    std::reverse(m_bodies.begin() + first, m_bodies.begin() + last + 1);
    if (last > first)
        recount(first, last);
    if (m_observer)
        m_observer->rowsPermuted(*this, first, order);
}

qsizetype RowStore::memoryUse() const
{
    qsizetype bytes = qsizetype(m_heads.capacity() * sizeof(HeadRef)
                                + m_headText.capacity() * sizeof(char16_t)
                                + m_bodies.capacity() * sizeof(PackedRow));
    // Rows share blocks; each block counts once.
    std::unordered_set<const void *> blocks;
    for (const PackedRow &body : m_bodies) {
        if (blocks.insert(body.storageBlock()).second)
            bytes += body.storageBlockBytes();
    }
    return bytes;
}
