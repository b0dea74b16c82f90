// Whole contacts out and in by sets, and the row numbers as positions.
#include "platform/grid/model/GridModel.h"

#include "platform/grid/model/GridErrors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

namespace {

// As in RowStore.cpp: a PackedRow is one pointer that refers to nothing at
// its own address, so handles move by memmove.
static_assert(sizeof(PackedRow) == sizeof(void *));

// A decimal number counted up one at a time in place, so a scan over a
// million row numbers formats none of them afresh.
class DecimalCounter
{
public:
    explicit DecimalCounter(int start)
    {
        const auto end = std::to_chars(m_ascii, m_ascii + sizeof m_ascii, start).ptr;
        m_size = int(end - m_ascii);
        for (int i = 0; i < m_size; ++i)
            m_digits[i] = char16_t(m_ascii[i]);
    }
    QStringView view() const { return QStringView(m_digits, m_size); }
    void increment()
    {
        int i = m_size - 1;
        while (i >= 0 && m_digits[i] == u'9')
            m_digits[i--] = u'0';
        if (i >= 0) {
            ++m_digits[i];
            return;
        }
        // 99..9 became 100..0: one digit more.
        m_digits[0] = u'1';
        m_digits[m_size++] = u'0';
    }

private:
    char m_ascii[16];
    char16_t m_digits[16] = {};
    int m_size = 0;
};

// True when `text` is `number` in decimal, as a renumbering writes it.
bool readsNumber(QStringView text, int number)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const qsizetype size = end - digits;
    if (text.size() != size)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != QLatin1Char(digits[i]))
            return false;
    }
    return true;
}

} // namespace

void RowStore::setCountStart(int firstRow)
{
    if (firstRow == m_countStart)
        return;
    m_countStart = firstRow;
    m_counted = 0;
    countBrokenFrom(rowCount());
}

void RowStore::noteHead(int row, QStringView text)
{
    const int i = row - m_countStart;
    if (i < 0)
        return;
    if (i < m_counted) {
        if (!readsNumber(text, i + 1))
            m_counted = i;
        return;
    }
    if (i != m_counted || !readsNumber(text, i + 1))
        return;
    // The number that broke the count is right again: the count goes on as
    // far as the later numbers go on counting. A renumbering writes the
    // wrong numbers from the first up, so each later one is looked at once.
    ++m_counted;
    const int rows = rowCount() - m_countStart;
    if (m_counted == rows)
        return;
    DecimalCounter number(m_counted + 1);
    while (m_counted < rows && head(m_countStart + m_counted) == number.view()) {
        ++m_counted;
        number.increment();
    }
}

void RowStore::countBrokenFrom(int row)
{
    m_counted = std::min(m_counted, std::max(0, row - m_countStart));
}

void RowStore::recount(int first, int last)
{
    const int from = std::max(first, m_countStart);
    if (from > last || m_counted < from - m_countStart)
        return; // the count ends before the rows that moved
    // A sort breaks the count at its first moved number and the look ends
    // there; taking the sort back puts every number back and is looked
    // through once.
    DecimalCounter number(from - m_countStart + 1);
    int r = from;
    while (r <= last && head(r) == number.view()) {
        ++r;
        number.increment();
    }
    m_counted = r <= last ? r - m_countStart : std::max(m_counted, last + 1 - m_countStart);
}

void RowStore::removeBodiesKeepingHeads(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    // The rows between two removed ones move up as one run of handles.
    PackedRow *const data = m_bodies.data();
    const size_t count = m_bodies.size();
    size_t to = size_t(rows.front());
    for (size_t next = 0; next < rows.size(); ++next) {
        const size_t gone = size_t(rows[next]);
        data[gone] = PackedRow(); // released here, once
        const size_t runEnd = next + 1 < rows.size() ? size_t(rows[next + 1]) : count;
        const size_t run = runEnd - gone - 1;
        if (run > 0)
            std::memmove(static_cast<void *>(data + to), data + gone + 1, run * sizeof(PackedRow));
        to += run;
    }
    // The last places' handles live further up now: overwritten, not released.
    for (size_t r = to; r < count; ++r)
        new (data + r) PackedRow();
    m_bodies.resize(to);
    for (size_t r = to; r < m_heads.size(); ++r)
        dropHead(m_heads[r]);
    m_heads.resize(to);
    compactHeadsIfWasteful();
    countBrokenFrom(rowCount()); // the heads stayed where they were
    // Told one row at a time, from the last up, so that each position still
    // names its row when it is replayed.
    if (m_observer) {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            m_observer->bodyRemovedKeepingHeads(*this, *row, 0);
    }
}

void RowStore::insertBodiesKeepingHeads(std::vector<std::pair<int, PackedRow>> &&rows)
{
    if (rows.empty())
        return;
    const size_t oldCount = m_bodies.size();
    const size_t newCount = oldCount + rows.size();
    // Everything that can fail to allocate comes first: the list is
    // unchanged when it does.
    m_heads.reserve(newCount);
    m_bodies.resize(newCount);
    m_heads.resize(newCount);
    // From the end down: each old handle moves down by the number of new rows
    // that land at or above its new place.
    size_t from = oldCount;
    size_t next = rows.size();
    for (size_t to = newCount; to-- > size_t(rows.front().first);) {
        if (next > 0 && size_t(rows[next - 1].first) == to) {
            m_bodies[to] = std::move(rows[next - 1].second);
            --next;
            continue;
        }
        --from;
        if (from != to) {
            std::memcpy(static_cast<void *>(&m_bodies[to]), &m_bodies[from], sizeof(PackedRow));
            new (&m_bodies[from]) PackedRow();
        }
    }
    // The new last heads are null: the count, if any, ends before them. One
    // row at a time, from the first down, each at its final place and with a
    // null last head, as each is replayed.
    if (m_observer) {
        for (const auto &[row, body] : rows)
            m_observer->bodyInsertedKeepingHeads(*this, row);
    }
    rows.clear();
}

void RowStore::numberHeads(int firstRow, int firstNumber)
{
    DecimalCounter number(firstNumber);
    for (int r = firstRow; r < rowCount(); ++r, number.increment()) {
        if (head(r) != number.view())
            setHead(r, number.view());
    }
    // Whether the heads count from here on follows from the numbers given,
    // not from each head written.
    const int from = std::max(firstRow, m_countStart);
    if (from >= rowCount())
        return;
    if (firstNumber - firstRow != 1 - m_countStart)
        countBrokenFrom(from);
    else if (m_counted >= from - m_countStart)
        m_counted = rowCount() - m_countStart;
}

void GridModel::removeRowsRenumbering(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    if (!std::is_sorted(rows.begin(), rows.end()) || std::adjacent_find(rows.begin(), rows.end()) != rows.end()
        || rows.front() < m_fixedRows || rows.back() >= Rows() || m_fixedCols != 1)
        throwGridError(ProgramError::InvalidRowValue);
    // The grid keeps its fixed rows and at least one row.
    if (Rows() - int(rows.size()) < std::max(1, m_fixedRows))
        throwGridError(ProgramError::InvalidPropertyValue);
    m_cells.removeBodiesKeepingHeads(rows);
    filterRowsRemoved(rows);
    // The numbers stay where they were and the last ones go: numbers that
    // counted the rows still do, and only others need a renumbering.
    if (!m_cells.headsCountRows())
        m_cells.numberHeads(m_fixedRows, 1);
    if (m_rowHeights.size() > size_t(Rows()))
        m_rowHeights.resize(size_t(Rows()));
    fitToCounts();
    contentsChanged();
}

void GridModel::insertRowsRenumbering(std::vector<std::pair<int, PackedRow>> rows)
{
    if (rows.empty())
        return;
    const int newCount = Rows() + int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].first < m_fixedRows || rows[i].first >= newCount || (i > 0 && rows[i].first <= rows[i - 1].first)
            || m_fixedCols != 1)
            throwGridError(ProgramError::InvalidRowValue);
    }
    std::vector<int> positions;
    positions.reserve(rows.size());
    for (const auto &row : rows)
        positions.push_back(row.first);
    // Numbers that counted the rows still do up to the old last row; the
    // new last rows have none yet.
    const int oldRows = Rows();
    const bool counted = m_cells.headsCountRows();
    m_cells.insertBodiesKeepingHeads(std::move(rows));
    filterRowsInserted(positions);
    if (counted)
        m_cells.numberHeads(oldRows, oldRows - m_fixedRows + 1);
    else
        m_cells.numberHeads(m_fixedRows, 1);
    geometryChanged();
    contentsChanged();
}

std::vector<std::pair<int, QString>> GridModel::rowNumbersOffPosition() const
{
    std::vector<std::pair<int, QString>> numbers;
    if (m_cells.headsCountRows())
        return numbers;
    DecimalCounter number(1);
    for (int r = m_fixedRows; r < Rows(); ++r, number.increment()) {
        const QStringView head = m_cells.head(r);
        if (head.isNull() || head != number.view())
            numbers.emplace_back(r, head.toString());
    }
    return numbers;
}

void GridModel::restoreRowNumbers(const std::vector<std::pair<int, QString>> &numbers)
{
    for (const auto &[row, number] : numbers) {
        if (row < Rows())
            m_cells.setHead(row, number);
    }
    if (!numbers.empty())
        contentsChanged();
}

void GridModel::renumberRows()
{
    if (m_cells.headsCountRows())
        return;
    m_cells.numberHeads(m_fixedRows, 1);
    contentsChanged();
}
