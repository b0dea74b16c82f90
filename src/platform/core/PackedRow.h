#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

struct RowBlock;

// The cells of one grid row packed into a single run of UTF-16 units: a cell
// count and the cells' end offsets, then the cell texts back to back. The
// offsets take one byte each while the row holds at most 255 units of text
// (most contact rows), one unit each up to 65 535 units and 16 383 cells, and
// two units each (the count too) beyond.
//
// The rows that PackedRowBuilders make on one thread lie one after another in
// large shared blocks (each thread fills its own), so that a million rows read
// from a file take a few thousand allocations, not a million; a block is
// freed with the last row in it. A row
// made by withCell or leftCells has a block of its own. The handle is one
// pointer; copying a row copies it and counts a reference (from any thread).
// A null row has no cells, and every cell past the stored ones reads as empty.
class PackedRow
{
public:
    PackedRow() = default;
    PackedRow(const PackedRow &other) noexcept;
    PackedRow(PackedRow &&other) noexcept : m_units(other.m_units) { other.m_units = nullptr; }
    PackedRow &operator=(const PackedRow &other) noexcept;
    PackedRow &operator=(PackedRow &&other) noexcept;
    ~PackedRow();

    int cellCount() const;
    QStringView cell(int index) const;
    // Cells 0 .. count - 1 into out[0 .. count - 1] (empty past the stored
    // ones): the layout is read once, not once per cell.
    void cells(QStringView *out, int count) const;
    bool isNull() const { return !m_units; }
    // UTF-16 units held, offsets included.
    qsizetype storageSize() const;
    // UTF-16 units of cell text, offsets not included.
    qsizetype textSize() const;
    // The block the row lies in (nullptr for a null row) and the bytes the
    // allocator gave that block, for the memory budget: rows of one block
    // count it once.
    const void *storageBlock() const;
    qsizetype storageBlockBytes() const;

    // A copy with one cell replaced (cells up to `index` are created empty).
    // Setting an empty text past the stored cells returns the row unchanged.
    PackedRow withCell(int index, QStringView text) const;
    // A copy that keeps only the first `count` cells.
    PackedRow leftCells(int count) const;

    friend bool operator==(const PackedRow &a, const PackedRow &b);

private:
    friend class PackedRowBuilder;
    // Takes over one reference to the block the units lie in.
    explicit PackedRow(const char16_t *units) : m_units(units) {}

    struct Layout
    {
        qsizetype count = 0;
        qsizetype endsAt = 0; // index of the first end offset
        qsizetype textAt = 0; // index of the first text unit
        enum { Byte, Unit, Wide } width = Unit;
    };
    Layout layout() const;
    qsizetype endOf(const Layout &l, qsizetype index) const;

    const char16_t *m_units = nullptr;
};

// Builds a PackedRow cell by cell; reusable after take(). The appends are
// inline: a file's reader calls them for every cell of a million rows. Where
// memory runs out (std::bad_alloc) the builder is as it was before the call,
// and take() keeps its row.
class PackedRowBuilder
{
public:
    PackedRowBuilder() = default;
    PackedRowBuilder(const PackedRowBuilder &other) { *this = other; }
    PackedRowBuilder &operator=(const PackedRowBuilder &other);
    PackedRowBuilder(PackedRowBuilder &&) noexcept = default;
    PackedRowBuilder &operator=(PackedRowBuilder &&) noexcept = default;

    void append(QStringView cell)
    {
        appendToCell(cell);
        endCell();
    }
    // Starts a cell whose text is then appended piece by piece.
    void beginCell() {}
    void appendToCell(QStringView piece)
    {
        const qsizetype n = piece.size();
        if (m_size + n > m_capacity)
            grow(n);
        if (n > 0)
            std::char_traits<char16_t>::copy(m_text.get() + m_size, piece.utf16(), size_t(n));
        m_size += n;
    }
    void appendToCell(QChar c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_text[size_t(m_size++)] = c.unicode();
    }
    void endCell()
    {
        if (m_ends.size() == m_ends.capacity())
            growEnds();
        m_ends.push_back(quint32(m_size));
    }
    // Forgets the text of the cell begun, which then never was.
    void dropOpenCell() { m_size = m_ends.empty() ? 0 : qsizetype(m_ends.back()); }

    int cellCount() const { return int(m_ends.size()); }
    PackedRow take();
    // Keeps the buffers for the next row.
    void clear()
    {
        m_size = 0;
        m_ends.clear();
    }

private:
    // Room for `more` units past m_size.
    void grow(qsizetype more);
    void growEnds();

    std::unique_ptr<char16_t[]> m_text;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::vector<quint32> m_ends;
};
