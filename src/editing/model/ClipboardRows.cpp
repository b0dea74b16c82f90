#include "editing/model/ClipboardText.h"

#include "platform/core/PackedRow.h"
#include "platform/core/Parallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The clipboard text of a block of packed rows, made the way a save makes a
// file: the rows cut into pieces on the thread engine, each piece first
// measured (its cells' lengths and the quotes they need), then every piece
// written straight to its place in the one text, so the pieces join in order
// without a copy of their own.

namespace ClipboardText {

namespace {

// Rows per piece: some hundreds of kilobytes of text, worth a thread and
// still in the cache between the measuring and the writing.
constexpr size_t kPieceRows = 2048;
// Blocks of fewer rows are made on the calling thread alone.
constexpr size_t kParallelRows = 8192;
// The cells of a row read at once (the layout read once per row).
constexpr int kCellsAtOnce = 64;

constexpr char16_t tab = u'\t';
constexpr char16_t quote = u'"';

// Whether the cell needs the quoted form, without stopping early, so that
// the compiler can look at many units at once.
bool quoted(QStringView cell)
{
    const char16_t *units = cell.utf16();
    bool any = false;
    for (qsizetype i = 0, n = cell.size(); i < n; ++i) {
        const char16_t c = units[i];
        any |= (c == u'\t') | (c == u'\r') | (c == u'\n') | (c == u'"');
    }
    return any;
}

qsizetype quotesIn(QStringView cell)
{
    return qsizetype(std::count(cell.begin(), cell.end(), QChar(quote)));
}

// Calls visit(cell) for cells [firstCell, firstCell + cols) of `row`, in
// order; the row's layout read once where the cells fit the buffer.
template<typename Visit>
void forEachCell(const PackedRow &row, int firstCell, int cols, Visit visit)
{
    const int through = firstCell + cols;
    if (through <= kCellsAtOnce) {
        QStringView cells[kCellsAtOnce];
        row.cells(cells, through);
        for (int c = firstCell; c < through; ++c)
            visit(cells[c]);
        return;
    }
    for (int c = firstCell; c < through; ++c)
        visit(row.cell(c));
}

// Units the rows [from, to) take, Tab and CR LF between them included.
qsizetype measure(std::span<const PackedRow> rows, size_t from, size_t to, int firstCell, int cols)
{
    qsizetype units = qsizetype(to - from) * (cols - 1) + qsizetype(to - from - 1) * 2;
    for (size_t r = from; r < to; ++r) {
        forEachCell(rows[r], firstCell, cols, [&units](QStringView cell) {
            units += cell.size();
            if (quoted(cell))
                units += 2 + quotesIn(cell);
        });
    }
    return units;
}

// Writes the rows [from, to) at `out`, as measure() counted them.
void write(std::span<const PackedRow> rows, size_t from, size_t to, int firstCell, int cols, char16_t *out)
{
    for (size_t r = from; r < to; ++r) {
        if (r > from) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        bool first = true;
        forEachCell(rows[r], firstCell, cols, [&](QStringView cell) {
            if (!first)
                *out++ = tab;
            first = false;
            if (!quoted(cell)) {
                // An empty cell may have no text at all to copy from.
                if (!cell.isEmpty())
                    std::memcpy(out, cell.utf16(), size_t(cell.size()) * sizeof(char16_t));
                out += cell.size();
                return;
            }
            *out++ = quote;
            for (const QChar c : cell) {
                if (c == QChar(quote))
                    *out++ = quote;
                *out++ = c.unicode();
            }
            *out++ = quote;
        });
    }
}

} // namespace

QString encode(std::span<const PackedRow> rows, int firstCell, int cols)
{
    if (rows.empty() || cols <= 0)
        return {};
    const size_t n = rows.size();
    const size_t pieces = n < kParallelRows ? 1 : (n + kPieceRows - 1) / kPieceRows;
    const size_t pieceRows = pieces == 1 ? n : kPieceRows;
    std::vector<qsizetype> at(pieces + 1, 0);
    forEachInParallel(qsizetype(pieces), [&](qsizetype p) {
        const size_t from = size_t(p) * pieceRows;
        at[size_t(p) + 1] = measure(rows, from, std::min(n, from + pieceRows), firstCell, cols);
    });
    // Each piece after the first begins with the line break before its
    // first row.
    for (size_t p = 1; p <= pieces; ++p)
        at[p] += at[p - 1] + (p > 1 ? 2 : 0);
    // One column ending in an empty cell: a break of its own ends the block
    // (see the other encode).
    const bool trailingBreak = cols == 1 && rows.back().cell(firstCell).isEmpty();
    QString out(at[pieces] + (trailingBreak ? 2 : 0), Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(out.data());
    forEachInParallel(qsizetype(pieces), [&](qsizetype p) {
        char16_t *place = units + at[size_t(p)];
        if (p > 0) {
            *place++ = u'\r';
            *place++ = u'\n';
        }
        const size_t from = size_t(p) * pieceRows;
        write(rows, from, std::min(n, from + pieceRows), firstCell, cols, place);
    });
    if (trailingBreak) {
        units[out.size() - 2] = u'\r';
        units[out.size() - 1] = u'\n';
    }
    return out;
}

} // namespace ClipboardText
