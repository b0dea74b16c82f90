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

} // namespace

void RowStore::removeBodiesKeepingHeads(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    const size_t count = m_bodies.size();
    size_t to = size_t(rows.front());
    size_t next = 0;
    for (size_t from = to; from < count; ++from) {
        if (next < rows.size() && size_t(rows[next]) == from) {
            m_bodies[from] = PackedRow(); // released here, once
            ++next;
            continue;
        }
        if (to != from) {
            std::memcpy(static_cast<void *>(&m_bodies[to]), &m_bodies[from], sizeof(PackedRow));
            new (&m_bodies[from]) PackedRow(); // the handle lives at `to` now
        }
        ++to;
    }
    m_bodies.resize(to);
    for (size_t r = to; r < m_heads.size(); ++r)
        dropHead(m_heads[r]);
    m_heads.resize(to);
    compactHeadsIfWasteful();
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
    rows.clear();
}

void RowStore::numberHeads(int firstRow, int firstNumber)
{
    DecimalCounter number(firstNumber);
    for (int r = firstRow; r < rowCount(); ++r, number.increment()) {
        if (head(r) != number.view())
            setHead(r, number.view());
    }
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
    m_cells.insertBodiesKeepingHeads(std::move(rows));
    filterRowsInserted(positions);
    m_cells.numberHeads(m_fixedRows, 1);
    geometryChanged();
    contentsChanged();
}

std::vector<std::pair<int, QString>> GridModel::rowNumbersOffPosition() const
{
    std::vector<std::pair<int, QString>> numbers;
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
    m_cells.numberHeads(m_fixedRows, 1);
    contentsChanged();
}
