#include "platform/core/PackedRow.h"

#include <algorithm>
#include <cstring>

namespace {

// The first unit tells the row's layout: top bit set, a wide row whose count
// and offsets take two units each; next bit set, a row of short text whose
// offsets take one byte each, two to a unit; neither, one unit each.
constexpr char16_t kWideFlag = 0x8000;
constexpr char16_t kByteFlag = 0x4000;
constexpr qsizetype kNarrowCountLimit = 0x4000;
constexpr qsizetype kNarrowTextLimit = 0xFFFF;
constexpr qsizetype kByteTextLimit = 0xFF;

char16_t *copyUnits(char16_t *dest, const QChar *src, qsizetype units)
{
    if (units > 0)
        std::memcpy(dest, src, size_t(units) * sizeof(char16_t));
    return dest + units;
}

// Lays out `count` cells whose end offsets `endAt(i)` gives, followed by
// `textSize` units of text that `writeText(dest)` fills in.
template<typename EndAt, typename WriteText>
QString encode(qsizetype count, EndAt endAt, qsizetype textSize, WriteText writeText)
{
    const bool wide = count >= kNarrowCountLimit || textSize > kNarrowTextLimit;
    const bool bytes = !wide && textSize <= kByteTextLimit;
    const qsizetype header = wide ? 2 * (1 + count) : bytes ? 1 + (count + 1) / 2 : 1 + count;
    QString data(header + textSize, Qt::Uninitialized);
    auto *p = reinterpret_cast<char16_t *>(data.data());
    if (bytes) {
        *p++ = char16_t(count) | kByteFlag;
        for (qsizetype i = 0; i < count; i += 2) {
            const char16_t low = char16_t(endAt(i));
            const char16_t high = i + 1 < count ? char16_t(endAt(i + 1)) : 0;
            *p++ = char16_t(low | (high << 8));
        }
    } else {
        auto put = [&p, wide](quint32 w) {
            if (wide)
                *p++ = char16_t(w >> 16);
            *p++ = char16_t(w & 0xFFFF);
        };
        put(wide ? quint32(count) | (quint32(kWideFlag) << 16) : quint32(count));
        for (qsizetype i = 0; i < count; ++i)
            put(quint32(endAt(i)));
    }
    writeText(p);
    return data;
}

} // namespace

PackedRow::Layout PackedRow::layout() const
{
    Layout l;
    if (m_data.isEmpty())
        return l;
    const QChar *p = m_data.constData();
    const char16_t first = p[0].unicode();
    if (first & kWideFlag) {
        l.width = Layout::Wide;
        l.count = (qsizetype(first & ~kWideFlag) << 16) | p[1].unicode();
        l.endsAt = 2;
        l.textAt = 2 + 2 * l.count;
    } else if (first & kByteFlag) {
        l.width = Layout::Byte;
        l.count = first & ~kByteFlag;
        l.endsAt = 1;
        l.textAt = 1 + (l.count + 1) / 2;
    } else {
        l.count = first;
        l.endsAt = 1;
        l.textAt = 1 + l.count;
    }
    return l;
}

qsizetype PackedRow::endOf(const Layout &l, qsizetype index) const
{
    const QChar *p = m_data.constData() + l.endsAt;
    switch (l.width) {
    case Layout::Byte:
        return index % 2 ? p[index / 2].unicode() >> 8 : p[index / 2].unicode() & 0xFF;
    case Layout::Unit:
        return p[index].unicode();
    case Layout::Wide:
        break;
    }
    return (qsizetype(p[2 * index].unicode()) << 16) | p[2 * index + 1].unicode();
}

int PackedRow::cellCount() const
{
    return int(layout().count);
}

qsizetype PackedRow::textSize() const
{
    return m_data.size() - layout().textAt;
}

QStringView PackedRow::cell(int index) const
{
    const Layout l = layout();
    if (index < 0 || index >= l.count)
        return {};
    const qsizetype begin = index == 0 ? 0 : endOf(l, index - 1);
    const qsizetype end = endOf(l, index);
    return QStringView(m_data.constData() + l.textAt + begin, end - begin);
}

void PackedRow::cells(QStringView *out, int count) const
{
    const Layout l = layout();
    const QChar *text = m_data.constData() + l.textAt;
    qsizetype begin = 0;
    for (int i = 0; i < count; ++i) {
        if (i >= l.count) {
            out[i] = {};
            continue;
        }
        const qsizetype end = endOf(l, i);
        out[i] = QStringView(text + begin, end - begin);
        begin = end;
    }
}

PackedRow PackedRow::withCell(int index, QStringView text) const
{
    const Layout l = layout();
    if (index < 0 || (index >= l.count && text.isEmpty()))
        return *this;
    const qsizetype oldText = m_data.size() - l.textAt;
    const bool stored = index < l.count;
    const qsizetype begin = !stored ? oldText : index == 0 ? 0 : endOf(l, index - 1);
    const qsizetype oldEnd = stored ? endOf(l, index) : oldText;
    const qsizetype delta = text.size() - (oldEnd - begin);
    const QChar *old = m_data.constData() + l.textAt;

    auto endAt = [&](qsizetype i) -> qsizetype {
        if (i < index)
            return i < l.count ? endOf(l, i) : oldText;
        if (i == index)
            return begin + text.size();
        return endOf(l, i) + delta;
    };
    auto writeText = [&](char16_t *dest) {
        dest = copyUnits(dest, old, begin);
        dest = copyUnits(dest, text.data(), text.size());
        copyUnits(dest, old + oldEnd, oldText - oldEnd);
    };
    return PackedRow(encode(std::max<qsizetype>(l.count, index + 1), endAt, oldText + delta,
                            writeText));
}

PackedRow PackedRow::leftCells(int count) const
{
    const Layout l = layout();
    if (count >= l.count)
        return *this;
    if (count <= 0)
        return PackedRow();
    const qsizetype textSize = endOf(l, count - 1);
    const QChar *old = m_data.constData() + l.textAt;
    return PackedRow(encode(
            count, [&](qsizetype i) { return endOf(l, i); }, textSize,
            [&](char16_t *dest) { copyUnits(dest, old, textSize); }));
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

void PackedRowBuilder::dropOpenCell()
{
    m_text.truncate(m_ends.empty() ? 0 : qsizetype(m_ends.back()));
}

PackedRow PackedRowBuilder::take()
{
    PackedRow row(encode(
            qsizetype(m_ends.size()), [this](qsizetype i) { return m_ends[size_t(i)]; },
            m_text.size(),
            [this](char16_t *dest) { copyUnits(dest, m_text.constData(), m_text.size()); }));
    clear();
    return row;
}

void PackedRowBuilder::clear()
{
    // resize keeps the buffer for the next row; clear() would free it.
    m_text.resize(0);
    m_ends.clear();
}
