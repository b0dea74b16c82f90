#include "platform/grid/model/PackedRow.h"

namespace {

constexpr qsizetype kHeader = 2; // the cell count, in two units

} // namespace

quint32 PackedRow::word(qsizetype at) const
{
    const QChar *p = m_data.constData() + at;
    return (quint32(p[0].unicode()) << 16) | p[1].unicode();
}

int PackedRow::cellCount() const
{
    return m_data.isEmpty() ? 0 : int(word(0));
}

QStringView PackedRow::cell(int index) const
{
    const int count = cellCount();
    if (index < 0 || index >= count)
        return {};
    const qsizetype textStart = kHeader + 2 * qsizetype(count);
    const quint32 begin = index == 0 ? 0 : word(kHeader + 2 * qsizetype(index - 1));
    const quint32 end = word(kHeader + 2 * qsizetype(index));
    return QStringView(m_data).mid(textStart + begin, end - begin);
}

PackedRow PackedRow::withCell(int index, QStringView text) const
{
    PackedRowBuilder builder;
    const int count = std::max(cellCount(), index + 1);
    for (int i = 0; i < count; ++i)
        builder.append(i == index ? text : cell(i));
    return builder.take();
}

bool operator==(const PackedRow &a, const PackedRow &b)
{
    const int n = std::max(a.cellCount(), b.cellCount());
    for (int i = 0; i < n; ++i) {
        if (a.cell(i) != b.cell(i))
            return false;
    }
    return true;
}

void PackedRowBuilder::append(QStringView cell)
{
    m_text.append(cell);
    m_ends.push_back(quint32(m_text.size()));
}

void PackedRowBuilder::beginCell()
{
}

void PackedRowBuilder::appendToCell(QStringView piece)
{
    m_text.append(piece);
}

void PackedRowBuilder::appendToCell(QChar c)
{
    m_text.append(c);
}

void PackedRowBuilder::endCell()
{
    m_ends.push_back(quint32(m_text.size()));
}

PackedRow PackedRowBuilder::take()
{
    const qsizetype count = qsizetype(m_ends.size());
    QString data;
    data.reserve(kHeader + 2 * count + m_text.size());
    auto putWord = [&data](quint32 w) {
        data.append(QChar(char16_t(w >> 16)));
        data.append(QChar(char16_t(w & 0xFFFF)));
    };
    putWord(quint32(count));
    for (quint32 end : m_ends)
        putWord(end);
    data.append(m_text);
    clear();
    return PackedRow(std::move(data));
}

void PackedRowBuilder::clear()
{
    m_text.clear();
    m_ends.clear();
}
