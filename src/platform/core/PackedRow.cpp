#include "platform/core/PackedRow.h"

#include "platform/core/AllocationPoints.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

// A block of rows: a reference count (one per row handle, and one for the
// thread that fills it), then the rows, each preceded by two units that say
// how far into the block it starts, so that a handle finds its block.
struct RowBlock
{
    std::atomic<qint64> refs{0};
    qsizetype capacity = 0; // units after the header
    qsizetype used = 0;

    char16_t *units() { return reinterpret_cast<char16_t *>(this + 1); }
};

namespace {

// Units a builder's block holds: big enough that allocations are few, small
// enough that a few rows kept alive do not keep much else.
constexpr qsizetype kBlockUnits = 32 * 1024;
constexpr qsizetype kRowPrefixUnits = 2;

// The first unit tells the row's layout: top bit set, a wide row whose count
// and offsets take two units each; next bit set, a row of short text whose
// offsets take one byte each, two to a unit; neither, one unit each.
constexpr char16_t kWideFlag = 0x8000;
constexpr char16_t kByteFlag = 0x4000;
constexpr qsizetype kNarrowCountLimit = 0x4000;
constexpr qsizetype kNarrowTextLimit = 0xFFFF;
constexpr qsizetype kByteTextLimit = 0xFF;

// What glibc's malloc really takes for a block of `bytes`: an 8-byte header,
// rounded up to 16, at least 32.
qsizetype mallocBlock(qsizetype bytes)
{
    return std::max<qsizetype>(32, (bytes + 8 + 15) & ~qsizetype(15));
}

RowBlock *newBlock(qsizetype capacity)
{
    allocationPoint();
    void *memory = ::operator new(sizeof(RowBlock) + size_t(capacity) * sizeof(char16_t));
    auto *block = new (memory) RowBlock;
    block->capacity = capacity;
    return block;
}

RowBlock *blockOf(const char16_t *row)
{
    const qsizetype at = (qsizetype(row[-2]) << 16) | row[-1];
    char16_t *units = const_cast<char16_t *>(row) - at;
    return reinterpret_cast<RowBlock *>(units) - 1;
}

void retain(const char16_t *row)
{
    if (row)
        blockOf(row)->refs.fetch_add(1, std::memory_order_relaxed);
}

void release(RowBlock *block)
{
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~RowBlock();
        ::operator delete(block);
    }
}

void release(const char16_t *row)
{
    if (row)
        release(blockOf(row));
}

// Room for a row of `units` units at the end of the block, which must have
// it; the row's handle holds a reference.
char16_t *placeRow(RowBlock *block, qsizetype units)
{
    char16_t *prefix = block->units() + block->used;
    const qsizetype at = block->used + kRowPrefixUnits;
    prefix[0] = char16_t(quint64(at) >> 16);
    prefix[1] = char16_t(at & 0xFFFF);
    block->used = at + units;
    block->refs.fetch_add(1, std::memory_order_relaxed);
    return prefix + kRowPrefixUnits;
}

char16_t *copyUnits(char16_t *dest, const char16_t *src, qsizetype units)
{
    if (units > 0)
        std::memcpy(dest, src, size_t(units) * sizeof(char16_t));
    return dest + units;
}

char16_t *copyUnits(char16_t *dest, const QChar *src, qsizetype units)
{
    return copyUnits(dest, reinterpret_cast<const char16_t *>(src), units);
}

bool isWide(qsizetype count, qsizetype textSize)
{
    return count >= kNarrowCountLimit || textSize > kNarrowTextLimit;
}

bool hasByteOffsets(qsizetype count, qsizetype textSize)
{
    return !isWide(count, textSize) && textSize <= kByteTextLimit;
}

// Units a row of `count` cells and `textSize` units of text takes.
qsizetype encodedSize(qsizetype count, qsizetype textSize)
{
    if (isWide(count, textSize))
        return 2 * (1 + count) + textSize;
    if (hasByteOffsets(count, textSize))
        return 1 + (count + 1) / 2 + textSize;
    return 1 + count + textSize;
}

// Lays out at `p` `count` cells whose end offsets `endAt(i)` gives, followed
// by `textSize` units of text that `writeText(dest)` fills in.
template<typename EndAt, typename WriteText>
void encode(char16_t *p, qsizetype count, EndAt endAt, qsizetype textSize, WriteText writeText)
{
    const bool wide = isWide(count, textSize);
    if (hasByteOffsets(count, textSize)) {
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
}

// A row in a block of its own.
template<typename EndAt, typename WriteText>
const char16_t *standaloneRow(qsizetype count, EndAt endAt, qsizetype textSize, WriteText writeText)
{
    const qsizetype units = encodedSize(count, textSize);
    RowBlock *block = newBlock(kRowPrefixUnits + units);
    char16_t *row = placeRow(block, units);
    encode(row, count, endAt, textSize, writeText);
    return row;
}

// The block this thread's builders fill, held until the next one is begun
// or the thread ends: builders on one thread never fill it at once, and
// rows from many short pieces of work share it.
struct FillingBlock
{
    RowBlock *block = nullptr;
    ~FillingBlock() { release(block); }
};
thread_local FillingBlock t_filling;

} // namespace

PackedRow::PackedRow(const PackedRow &other) noexcept : m_units(other.m_units)
{
    retain(m_units);
}

PackedRow &PackedRow::operator=(const PackedRow &other) noexcept
{
    if (m_units != other.m_units) {
        retain(other.m_units);
        release(m_units);
        m_units = other.m_units;
    }
    return *this;
}

PackedRow &PackedRow::operator=(PackedRow &&other) noexcept
{
    if (this != &other) {
        release(m_units);
        m_units = other.m_units;
        other.m_units = nullptr;
    }
    return *this;
}

PackedRow::~PackedRow()
{
    release(m_units);
}

PackedRow::Layout PackedRow::layout() const
{
    Layout l;
    if (!m_units)
        return l;
    const char16_t *p = m_units;
    const char16_t first = p[0];
    if (first & kWideFlag) {
        l.width = Layout::Wide;
        l.count = (qsizetype(first & ~kWideFlag) << 16) | p[1];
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
    const char16_t *p = m_units + l.endsAt;
    switch (l.width) {
    case Layout::Byte:
        return index % 2 ? p[index / 2] >> 8 : p[index / 2] & 0xFF;
    case Layout::Unit:
        return p[index];
    case Layout::Wide:
        break;
    }
    return (qsizetype(p[2 * index]) << 16) | p[2 * index + 1];
}

int PackedRow::cellCount() const
{
    return int(layout().count);
}

qsizetype PackedRow::textSize() const
{
    const Layout l = layout();
    return l.count == 0 ? 0 : endOf(l, l.count - 1);
}

qsizetype PackedRow::storageSize() const
{
    if (!m_units)
        return 0;
    return layout().textAt + textSize();
}

const void *PackedRow::storageBlock() const
{
    return m_units ? blockOf(m_units) : nullptr;
}

qsizetype PackedRow::storageBlockBytes() const
{
    if (!m_units)
        return 0;
    return mallocBlock(qsizetype(sizeof(RowBlock)) + blockOf(m_units)->capacity * 2);
}

QStringView PackedRow::cell(int index) const
{
    const Layout l = layout();
    if (index < 0 || index >= l.count)
        return {};
    const qsizetype begin = index == 0 ? 0 : endOf(l, index - 1);
    const qsizetype end = endOf(l, index);
    return QStringView(m_units + l.textAt + begin, end - begin);
}

void PackedRow::cells(QStringView *out, int count) const
{
    const Layout l = layout();
    const char16_t *text = m_units + l.textAt;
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
    const qsizetype oldText = l.count == 0 ? 0 : endOf(l, l.count - 1);
    const bool stored = index < l.count;
    const qsizetype begin = !stored ? oldText : index == 0 ? 0 : endOf(l, index - 1);
    const qsizetype oldEnd = stored ? endOf(l, index) : oldText;
    const qsizetype delta = text.size() - (oldEnd - begin);
    const char16_t *old = m_units ? m_units + l.textAt : nullptr;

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
        copyUnits(dest, old ? old + oldEnd : nullptr, oldText - oldEnd);
    };
    return PackedRow(standaloneRow(std::max<qsizetype>(l.count, index + 1), endAt, oldText + delta,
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
    const char16_t *old = m_units + l.textAt;
    return PackedRow(standaloneRow(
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

PackedRowBuilder &PackedRowBuilder::operator=(const PackedRowBuilder &other)
{
    if (this == &other)
        return *this;
    // Both copies are made before anything of this builder changes.
    std::vector<quint32> ends = other.m_ends;
    if (other.m_size > m_capacity) {
        const qsizetype keep = m_size;
        m_size = 0; // nothing of the old text is worth copying
        try {
            grow(other.m_size);
        } catch (...) {
            m_size = keep;
            throw;
        }
    }
    if (other.m_size > 0)
        std::char_traits<char16_t>::copy(m_text.get(), other.m_text.get(), size_t(other.m_size));
    m_size = other.m_size;
    m_ends = std::move(ends);
    return *this;
}

void PackedRowBuilder::grow(qsizetype more)
{
    const qsizetype needed = m_size + more;
    const qsizetype capacity = std::max<qsizetype>({needed, 2 * m_capacity, 256});
    allocationPoint();
    std::unique_ptr<char16_t[]> text(new char16_t[size_t(capacity)]);
    if (m_size > 0)
        std::char_traits<char16_t>::copy(text.get(), m_text.get(), size_t(m_size));
    m_text = std::move(text);
    m_capacity = capacity;
}

PackedRow PackedRowBuilder::take()
{
    const qsizetype count = qsizetype(m_ends.size());
    const qsizetype units = encodedSize(count, m_size);
    RowBlock *&block = t_filling.block;
    if (!block || block->capacity - block->used < kRowPrefixUnits + units) {
        // The new block first: should there be no memory for it, the thread
        // still holds the one it fills, and the builder its row.
        RowBlock *fresh = newBlock(std::max(kBlockUnits, kRowPrefixUnits + units));
        fresh->refs.store(1, std::memory_order_relaxed); // the thread's own
        release(std::exchange(block, fresh));
    }
    char16_t *row = placeRow(block, units);
    encode(
            row, count, [this](qsizetype i) { return m_ends[size_t(i)]; }, m_size,
            [this](char16_t *dest) { copyUnits(dest, m_text.get(), m_size); });
    clear();
    return PackedRow(row);
}


void PackedRowBuilder::growEnds()
{
    allocationPoint();
    m_ends.reserve(std::max<size_t>(16, 2 * m_ends.capacity()));
}
