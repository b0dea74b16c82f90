#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The cells of one grid row packed into a single implicitly shared string:
// a cell count and the cells' end offsets (each 32 bits, stored in two UTF-16
// units), then the cell texts back to back. One allocation per row instead of
// one per cell; copying a row copies a pointer. A null row has no cells, and
// every cell past the stored ones reads as empty.
class PackedRow
{
public:
    PackedRow() = default;

    int cellCount() const;
    QStringView cell(int index) const;
    bool isNull() const { return m_data.isNull(); }
    // UTF-16 units held, offsets included.
    qsizetype storageSize() const { return m_data.size(); }

    // A copy with one cell replaced (cells up to `index` are created empty).
    PackedRow withCell(int index, QStringView text) const;

    friend bool operator==(const PackedRow &a, const PackedRow &b);

private:
    friend class PackedRowBuilder;
    explicit PackedRow(QString data) : m_data(std::move(data)) {}

    quint32 word(qsizetype at) const;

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

    int cellCount() const { return int(m_ends.size()); }
    PackedRow take();
    void clear();

private:
    QString m_text;
    std::vector<quint32> m_ends;
};
