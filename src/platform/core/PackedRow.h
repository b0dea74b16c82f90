#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The cells of one grid row packed into a single implicitly shared string:
// a cell count and the cells' end offsets, then the cell texts back to back.
// The offsets take one byte each while the row holds at most 255 units of
// text (most contact rows), one UTF-16 unit each up to 65 535 units and
// 16 383 cells, and two units each (the count too) beyond. One allocation per row instead of one per
// cell; copying a row copies a pointer. A null row has no cells, and every
// cell past the stored ones reads as empty.
class PackedRow
{
public:
    PackedRow() = default;

    int cellCount() const;
    QStringView cell(int index) const;
    // Cells 0 .. count - 1 into out[0 .. count - 1] (empty past the stored
    // ones): the layout is read once, not once per cell.
    void cells(QStringView *out, int count) const;
    bool isNull() const { return m_data.isNull(); }
    // UTF-16 units held, offsets included.
    qsizetype storageSize() const { return m_data.size(); }
    // UTF-16 units allocated (at least storageSize()).
    qsizetype storageCapacity() const { return m_data.capacity(); }
    // UTF-16 units of cell text, offsets not included.
    qsizetype textSize() const;

    // A copy with one cell replaced (cells up to `index` are created empty).
    // Setting an empty text past the stored cells returns the row unchanged.
    PackedRow withCell(int index, QStringView text) const;
    // A copy that keeps only the first `count` cells.
    PackedRow leftCells(int count) const;

    friend bool operator==(const PackedRow &a, const PackedRow &b);

private:
    friend class PackedRowBuilder;
    explicit PackedRow(QString data) : m_data(std::move(data)) {}

    struct Layout
    {
        qsizetype count = 0;
        qsizetype endsAt = 0; // index of the first end offset
        qsizetype textAt = 0; // index of the first text unit
        enum { Byte, Unit, Wide } width = Unit;
    };
    Layout layout() const;
    qsizetype endOf(const Layout &l, qsizetype index) const;

    QString m_data;
};

// Builds a PackedRow cell by cell; reusable after take().
class PackedRowBuilder
{
public:
    void append(QStringView cell);
    // Starts a cell whose text is then appended piece by piece.
    void beginCell();
    void appendToCell(QStringView piece);
    void appendToCell(QChar c);
    void endCell();
    // Forgets the text of the cell begun, which then never was.
    void dropOpenCell();

    int cellCount() const { return int(m_ends.size()); }
    PackedRow take();
    void clear();

private:
    QString m_text;
    std::vector<quint32> m_ends;
};
