#include "editing/model/ClipboardText.h"

#include <deque>
#include <optional>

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

// The closing quote of the quoted field that opens at `at`, doubled quotes
// inside skipped; -1 when the quote is never closed. `doubled` tells whether
// the field holds any doubled quote.
qsizetype closingQuote(QStringView text, qsizetype at, bool *doubled)
{
    *doubled = false;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            *doubled = true;
            ++i;
            continue;
        }
        return i;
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
    // One column ending in an empty cell would end in the break before that
    // cell, which every reader (ours, spreadsheets') takes for the end of the
    // last row: the block ends in a break of its own, as spreadsheets write.
    if (rows > 0 && cols == 1 && cell(rows - 1, 0).isEmpty())
        out += QStringLiteral("\r\n");
    return out;
}

QString encode(const std::vector<QStringList> &rows)
{
    const int cols = rows.empty() ? 0 : int(rows.front().size());
    return encode(int(rows.size()), cols, [&rows](int r, int c) { return QStringView(rows[size_t(r)].at(c)); });
}

void forEachRow(QStringView text, const RowVisitor &visit)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    // The end of the plain text from `from` on: the next Tab, CR or LF.
    auto plainEnd = [&](qsizetype from) {
        while (from < n && text[from] != tab && text[from] != cr && text[from] != lf)
            ++from;
        return from;
    };
    std::vector<QStringView> fields;
    // Fields that are no slice of the text (doubled quotes, text after the
    // closing quote); a deque, so the views into them stay valid.
    std::deque<QString> unquoted;
    qsizetype i = 0;
    while (true) {
        qsizetype plainFrom = i;
        std::optional<QString> built;
        QStringView quotedPart;
        if (i < n && text[i] == quote) {
            bool doubled = false;
            const qsizetype close = closingQuote(text, i, &doubled);
            if (close >= 0) {
                quotedPart = text.sliced(i + 1, close - i - 1);
                if (doubled)
                    built = quotedPart.toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
                plainFrom = close + 1;
            }
            // Never closed: the quote is text like any other.
        }
        const qsizetype stop = plainEnd(plainFrom);
        const QStringView plain = text.sliced(plainFrom, stop - plainFrom);
        if (plainFrom == i) {
            fields.push_back(plain);
        } else if (!built && plain.isEmpty()) {
            fields.push_back(quotedPart);
        } else {
            QString field = built ? *built : quotedPart.toString();
            field += plain;
            unquoted.push_back(std::move(field));
            fields.push_back(unquoted.back());
        }
        i = stop;
        if (i == n)
            break;
        if (text[i] == tab) {
            ++i;
            continue; // a Tab at the very end leaves one empty field after it
        }
        i += (text[i] == cr && i + 1 < n && text[i + 1] == lf) ? 2 : 1;
        if (!visit(fields) || i == n)
            return; // stopped, or the break ended the last row
        fields.clear();
        unquoted.clear();
    }
    visit(fields);
}

std::vector<QStringList> decode(QStringView text)
{
    std::vector<QStringList> rows;
    forEachRow(text, [&rows](const std::vector<QStringView> &fields) {
        QStringList row;
        row.reserve(qsizetype(fields.size()));
        for (QStringView field : fields)
            row << field.toString();
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

bool isSingleValue(QStringView text, QString *value)
{
    int rows = 0;
    bool single = false;
    forEachRow(text, [&](const std::vector<QStringView> &fields) {
        ++rows;
        single = rows == 1 && fields.size() == 1;
        if (single)
            *value = fields.front().toString();
        return single;
    });
    return single && rows == 1;
}

} // namespace ClipboardText
