#include "editing/model/ClipboardPieces.h"

#include "editing/model/ClipboardText.h"
#include "platform/core/Parallel.h"

#include <algorithm>
#include <utility>

// A row break inside a quoted field ("街道\r\n1号") is cell text, and whether
// a quote opens such a field depends on every quote before it: a quote at
// the start of a field opens one, the next quote that is not doubled closes
// it, and a quote never closed is an ordinary character. So the quotes are
// found first (each piece of the text on its own thread; a contact list
// holds few), and the one pass that decides which fields they open runs
// over the quotes alone, not over the text. A row break outside the quoted
// fields so found ends a row wherever it lies, and the text from there on
// reads as it would as a text of its own.

namespace ClipboardPieces {

namespace {

constexpr char16_t tab = u'\t';
constexpr char16_t cr = u'\r';
constexpr char16_t lf = u'\n';
constexpr char16_t quote = u'"';

// Texts shorter than this are read on the calling thread alone.
constexpr qsizetype kParallelUnits = qsizetype(1) << 17;
constexpr qsizetype kLeastPieceUnits = qsizetype(1) << 16;

// A quoted field: the quotes that open and close it.
struct Quoted
{
    qsizetype open;
    qsizetype close;
};

std::vector<qsizetype> quotesIn(QStringView text, qsizetype from, qsizetype to)
{
    std::vector<qsizetype> at;
    const char16_t *units = text.utf16();
    for (const char16_t *p = units + from, *end = units + to;;) {
        p = std::find(p, end, quote);
        if (p == end)
            break;
        at.push_back(p - units);
        ++p;
    }
    return at;
}

// The quoted fields, as ClipboardText::forEachRow reads them, from the
// positions of every quote in the text (ascending).
std::vector<Quoted> quotedFields(QStringView text, const std::vector<qsizetype> &quotes)
{
    std::vector<Quoted> fields;
    const size_t m = quotes.size();
    for (size_t j = 0; j < m;) {
        const qsizetype q = quotes[j];
        const bool fieldStart = q == 0 || text[q - 1] == QChar(tab) || text[q - 1] == QChar(cr)
            || text[q - 1] == QChar(lf);
        if (!fieldStart) {
            ++j;
            continue;
        }
        size_t k = j + 1;
        while (k < m && k + 1 < m && quotes[k + 1] == quotes[k] + 1)
            k += 2; // a doubled quote inside the field
        if (k < m) {
            fields.push_back({q, quotes[k]});
            j = k + 1;
        } else {
            ++j; // never closed: an ordinary character
        }
    }
    return fields;
}

// The end of the first row break at or after `from` outside the quoted fields.
qsizetype cutAt(QStringView text, const std::vector<Quoted> &quoted, qsizetype from)
{
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    qsizetype p = from;
    while (p < n) {
        while (p < n && units[p] != cr && units[p] != lf)
            ++p;
        if (p == n)
            break;
        auto it = std::upper_bound(quoted.begin(), quoted.end(), p,
                                   [](qsizetype at, const Quoted &f) { return at < f.open; });
        if (it != quoted.begin() && p < std::prev(it)->close) {
            p = std::prev(it)->close + 1;
            continue;
        }
        return units[p] == cr && p + 1 < n && units[p + 1] == lf ? p + 2 : p + 1;
    }
    return n;
}

qsizetype choosePieceUnits(qsizetype units)
{
    const int threads = parallelThreads();
    if (threads <= 1 || units < kParallelUnits)
        return units;
    return std::max(kLeastPieceUnits, units / (qsizetype(threads) * 8));
}

struct Piece
{
    std::vector<PackedRow> rows;
    int widest = 0;
    qint64 dropped = 0;
};

void readPiece(QStringView text, int leadingCells, int maxFields, Piece &piece)
{
    PackedRowBuilder builder;
    ClipboardText::forEachRow(text, [&](const std::vector<QStringView> &fields) {
        const int fit = std::min(int(fields.size()), maxFields);
        for (int i = 0; i < leadingCells; ++i)
            builder.append(QStringView());
        for (int f = 0; f < fit; ++f)
            builder.append(fields[size_t(f)]);
        piece.rows.push_back(builder.take());
        piece.widest = std::max(piece.widest, fit);
        piece.dropped += qint64(fields.size()) - fit;
        return true;
    });
}

} // namespace

std::vector<qsizetype> rowCuts(QStringView text, qsizetype pieceUnits)
{
    const qsizetype n = text.size();
    pieceUnits = std::max<qsizetype>(1, pieceUnits);
    const qsizetype pieces = n == 0 ? 1 : (n + pieceUnits - 1) / pieceUnits;
    std::vector<qsizetype> cuts(size_t(pieces) + 1, n);
    cuts[0] = 0;
    if (pieces == 1)
        return cuts;
    std::vector<std::vector<qsizetype>> quotes(static_cast<size_t>(pieces));
    forEachInParallel(pieces, [&](qsizetype k) {
        quotes[size_t(k)] = quotesIn(text, k * pieceUnits, std::min(n, (k + 1) * pieceUnits));
    });
    std::vector<qsizetype> all;
    size_t count = 0;
    for (const auto &q : quotes)
        count += q.size();
    all.reserve(count);
    for (auto &q : quotes) {
        all.insert(all.end(), q.begin(), q.end());
        q = {};
    }
    const std::vector<Quoted> quoted = quotedFields(text, all);
    forEachInParallel(pieces - 1, [&](qsizetype k) { cuts[size_t(k) + 1] = cutAt(text, quoted, (k + 1) * pieceUnits); });
    return cuts;
}

PastedRows readRows(QStringView text, int leadingCells, int maxFields, qsizetype pieceUnits)
{
    maxFields = std::max(1, maxFields);
    const std::vector<qsizetype> cuts = rowCuts(text, pieceUnits > 0 ? pieceUnits : choosePieceUnits(text.size()));
    const qsizetype pieces = qsizetype(cuts.size()) - 1;
    std::vector<Piece> read(static_cast<size_t>(pieces));
    forEachInParallel(pieces, [&](qsizetype k) {
        const qsizetype from = cuts[size_t(k)];
        readPiece(text.sliced(from, cuts[size_t(k) + 1] - from), leadingCells, maxFields, read[size_t(k)]);
    });
    PastedRows out;
    if (pieces == 1) {
        out.rows = std::move(read.front().rows);
        out.widest = read.front().widest;
        out.dropped = read.front().dropped;
        return out;
    }
    std::vector<size_t> at(read.size() + 1, 0);
    for (size_t k = 0; k < read.size(); ++k) {
        at[k + 1] = at[k] + read[k].rows.size();
        out.widest = std::max(out.widest, read[k].widest);
        out.dropped += read[k].dropped;
    }
    out.rows.resize(at.back());
    forEachInParallel(pieces, [&](qsizetype k) {
        std::move(read[size_t(k)].rows.begin(), read[size_t(k)].rows.end(), out.rows.begin() + qsizetype(at[size_t(k)]));
        read[size_t(k)].rows = {};
    });
    return out;
}

} // namespace ClipboardPieces
