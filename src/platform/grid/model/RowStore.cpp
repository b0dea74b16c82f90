#include "platform/grid/model/RowStore.h"

#include <algorithm>

namespace {

// What glibc's malloc really takes for a block of `bytes`: an 8-byte header,
// rounded up to 16, at least 32.
qsizetype mallocBlock(qsizetype bytes)
{
    return std::max<qsizetype>(32, (bytes + 8 + 15) & ~qsizetype(15));
}

// QString keeps its header and the terminating zero in the same block.
qsizetype stringBlock(qsizetype units)
{
    return mallocBlock(qsizetype(sizeof(QArrayData)) + (units + 1) * 2);
}

} // namespace

void RowStore::resize(int rows)
{
    m_heads.resize(size_t(rows));
    m_bodies.resize(size_t(rows));
}

QStringView RowStore::cell(int row, int col) const
{
    if (col == 0)
        return m_heads[size_t(row)];
    return m_bodies[size_t(row)].cell(col - 1);
}

void RowStore::setCell(int row, int col, QStringView text)
{
    if (col == 0) {
        m_heads[size_t(row)] = text.toString();
        return;
    }
    PackedRow &body = m_bodies[size_t(row)];
    body = body.withCell(col - 1, text);
}

void RowStore::appendRow(QString head, PackedRow body)
{
    m_heads.push_back(std::move(head));
    m_bodies.push_back(std::move(body));
}

void RowStore::appendNumberedRows(std::vector<PackedRow> &&bodies, int firstNumber)
{
    const size_t total = m_heads.size() + bodies.size();
    m_heads.reserve(total);
    m_bodies.reserve(total);
    int number = firstNumber;
    for (PackedRow &body : bodies) {
        m_heads.push_back(QString::number(number++));
        m_bodies.push_back(std::move(body));
    }
    bodies.clear();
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

    int col = firstCol;
    if (col == 0 && col <= lastCol) {
        m_heads[size_t(row)] = nextPiece().toString();
        ++col;
    }
    if (col > lastCol || !more)
        return;

    const PackedRow &old = m_bodies[size_t(row)];
    int k = 0;
    for (; k < col - 1; ++k)
        m_builder.append(old.cell(k));
    for (; more && k < lastCol; ++k)
        m_builder.append(nextPiece());
    for (; k < old.cellCount(); ++k)
        m_builder.append(old.cell(k));
    m_bodies[size_t(row)] = m_builder.take();
}

void RowStore::removeBodyKeepingHeads(int row, int keptBodyCells)
{
    if (keptBodyCells <= 0) {
        m_bodies.erase(m_bodies.begin() + row);
    } else {
        // Going down, row r still holds its own fixed cells when it takes the
        // rest of row r + 1.
        for (size_t r = size_t(row); r + 1 < m_bodies.size(); ++r) {
            const PackedRow &below = m_bodies[r + 1];
            const int count = std::max(below.cellCount(), keptBodyCells);
            for (int k = 0; k < count; ++k)
                m_builder.append(k < keptBodyCells ? m_bodies[r].cell(k) : below.cell(k));
            m_bodies[r] = m_builder.take();
        }
        m_bodies.pop_back();
    }
    m_heads.pop_back();
}

void RowStore::insertBodyKeepingHeads(int row, PackedRow body, QString lastHead)
{
    m_bodies.insert(m_bodies.begin() + row, std::move(body));
    m_heads.push_back(std::move(lastHead));
}

void RowStore::removeRow(int row)
{
    m_bodies.erase(m_bodies.begin() + row);
    m_heads.erase(m_heads.begin() + row);
}

void RowStore::truncateBodies(int bodyCells)
{
    for (PackedRow &body : m_bodies) {
        if (body.cellCount() > bodyCells)
            body = body.leftCells(bodyCells);
    }
}

void RowStore::permute(int first, const std::vector<int> &order)
{
    std::vector<QString> heads(order.size());
    std::vector<PackedRow> bodies(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        heads[i] = std::move(m_heads[size_t(first + order[i])]);
        bodies[i] = std::move(m_bodies[size_t(first + order[i])]);
    }
    std::move(heads.begin(), heads.end(), m_heads.begin() + first);
    std::move(bodies.begin(), bodies.end(), m_bodies.begin() + first);
}

qsizetype RowStore::memoryUse() const
{
    qsizetype bytes = qsizetype(m_heads.capacity() * sizeof(QString)
                                + m_bodies.capacity() * sizeof(PackedRow));
    // Empty strings may point at shared static data and own no block.
    for (const QString &head : m_heads) {
        if (head.capacity() > 0)
            bytes += stringBlock(head.capacity());
    }
    for (const PackedRow &body : m_bodies) {
        if (body.storageCapacity() > 0)
            bytes += stringBlock(body.storageCapacity());
    }
    return bytes;
}
