#include "editing/model/ClipboardText.h"

namespace ClipboardText {

namespace {

constexpr QChar tab = u'\t';
constexpr QChar cr = u'\r';
constexpr QChar lf = u'\n';
constexpr QChar quote = u'"';

void appendCell(QString &out, QStringView cell)
{
    if (!needsQuotes(cell)) {
        out += cell;
        return;
    }
    out += quote;
    for (QChar c : cell) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
}

// Reads a quoted field starting at the opening quote `at`. Returns the index
// just past the closing quote, or -1 when the quote is never closed.
qsizetype readQuoted(QStringView text, qsizetype at, QString &field)
{
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            field += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            field += quote;
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

} // namespace

bool needsQuotes(QStringView cell)
{
    for (QChar c : cell) {
        if (c == tab || c == cr || c == lf || c == quote)
            return true;
    }
    return false;
}

QString encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell)
{
    QString out;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            out += QStringLiteral("\r\n");
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                out += tab;
            appendCell(out, cell(r, c));
        }
    }
    return out;
}

QString encode(const std::vector<QStringList> &rows)
{
    const int cols = rows.empty() ? 0 : int(rows.front().size());
    return encode(int(rows.size()), cols, [&rows](int r, int c) { return QStringView(rows[size_t(r)].at(c)); });
}

std::vector<QStringList> decode(QStringView text)
{
    std::vector<QStringList> rows;
    const qsizetype n = text.size();
    if (n == 0)
        return rows;
    // The end of the plain text from `from` on: the next Tab, CR or LF.
    auto plainEnd = [&](qsizetype from) {
        while (from < n && text[from] != tab && text[from] != cr && text[from] != lf)
            ++from;
        return from;
    };
    QStringList row;
    qsizetype i = 0;
    while (true) {
        QString field;
        qsizetype end = -1;
        if (i < n && text[i] == quote) {
            QString quoted;
            end = readQuoted(text, i, quoted);
            if (end >= 0)
                field = std::move(quoted);
        }
        if (end < 0)
            end = i; // plain text, or a quote never closed, which is text like any other
        const qsizetype stop = plainEnd(end);
        field += text.sliced(end, stop - end);
        row << field;
        i = stop;
        if (i == n)
            break;
        if (text[i] == tab) {
            ++i;
            continue; // a Tab at the very end leaves one empty field after it
        }
        rows.push_back(row);
        row.clear();
        i += (text[i] == cr && i + 1 < n && text[i + 1] == lf) ? 2 : 1;
        if (i == n)
            return rows; // the break ended the last row
    }
    rows.push_back(row);
    return rows;
}

} // namespace ClipboardText
