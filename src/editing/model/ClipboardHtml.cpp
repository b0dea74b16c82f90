#include "editing/model/ClipboardHtml.h"

#include <QHash>

namespace ClipboardHtml {

namespace {

// A blank that only lays out the HTML source; dropped at a cell's ends.
constexpr QChar kSoftBlank(0xFDD0);
// &nbsp;, a blank too; a cell of nothing else is an empty one.
constexpr QChar kNoBreakSpace(0xA0);

void appendEscaped(QString &out, QStringView cell)
{
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r':
            if (i + 1 < cell.size() && cell[i + 1] == u'\n')
                ++i;
            out += u"<br>";
            break;
        case u'\n': out += u"<br>"; break;
        default: out += c;
        }
    }
}

// The name of the tag at `lt` ('<' there), lower case, without '/';
// `closing` tells whether it is an end tag.
QString tagName(QStringView html, qsizetype lt, bool *closing)
{
    qsizetype i = lt + 1;
    *closing = i < html.size() && html[i] == u'/';
    if (*closing)
        ++i;
    const qsizetype from = i;
    while (i < html.size() && (html[i].isLetterOrNumber() || html[i] == u':' || html[i] == u'-'))
        ++i;
    return html.sliced(from, i - from).toString().toLower();
}

// The end of the tag that starts at `lt`: just past its '>', quoted
// attribute values skipped.
qsizetype tagEnd(QStringView html, qsizetype lt)
{
    QChar quote;
    for (qsizetype i = lt + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return html.size();
}

int colspanOf(QStringView tag)
{
    const QString lower = tag.toString().toLower();
    const qsizetype at = lower.indexOf(QLatin1String("colspan"));
    if (at < 0)
        return 1;
    qsizetype i = at + 7;
    while (i < lower.size() && (lower[i] == u' ' || lower[i] == u'=' || lower[i] == u'"' || lower[i] == u'\''))
        ++i;
    qsizetype end = i;
    while (end < lower.size() && lower[end].isDigit())
        ++end;
    const int span = lower.mid(i, end - i).toInt();
    return std::clamp(span, 1, 1024);
}

const QHash<QString, QChar> &namedEntities()
{
    static const QHash<QString, QChar> entities{
        {QStringLiteral("amp"), u'&'},     {QStringLiteral("lt"), u'<'},      {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},    {QStringLiteral("apos"), u'\''},   {QStringLiteral("nbsp"), kNoBreakSpace},
        {QStringLiteral("yen"), u'¥'},     {QStringLiteral("euro"), u'€'},    {QStringLiteral("copy"), u'©'},
        {QStringLiteral("middot"), u'·'},  {QStringLiteral("mdash"), u'—'},   {QStringLiteral("ndash"), u'–'},
    };
    return entities;
}

// Appends the entity at `amp` ('&' there) decoded and returns the position
// after it; an '&' that starts no known entity is itself.
qsizetype appendEntity(QString &out, QStringView html, qsizetype amp)
{
    qsizetype end = amp + 1;
    while (end < html.size() && end - amp <= 10 && html[end] != u';' && (html[end].isLetterOrNumber() || html[end] == u'#'))
        ++end;
    if (end >= html.size() || html[end] != u';') {
        out += u'&';
        return amp + 1;
    }
    const QStringView name = html.sliced(amp + 1, end - amp - 1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.sliced(2).toUInt(&ok, 16)
                                                                                   : name.sliced(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            if (code == 0xA0)
                out += kNoBreakSpace;
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            return end + 1;
        }
    } else if (const auto found = namedEntities().constFind(name.toString()); found != namedEntities().constEnd()) {
        out += *found;
        return end + 1;
    }
    out += u'&';
    return amp + 1;
}

class TableReader
{
public:
    std::vector<QStringList> rows;

    void startRow()
    {
        endRow();
        m_inRow = true;
    }
    void endRow()
    {
        endCell();
        if (m_inRow)
            rows.push_back(std::move(m_row));
        m_row.clear();
        m_inRow = false;
    }
    void startCell(int span)
    {
        endCell();
        if (!m_inRow)
            startRow();
        m_inCell = true;
        m_span = span;
    }
    void endCell()
    {
        if (!m_inCell)
            return;
        m_row << finishedCell();
        for (int i = 1; i < m_span; ++i)
            m_row << QString();
        m_cell.clear();
        m_inCell = false;
    }
    bool inCell() const { return m_inCell; }
    QString &cell() { return m_cell; }
    void lineBreak() { m_cell += u'\n'; }
    // Between paragraphs of a cell.
    void paragraph()
    {
        if (!m_cell.isEmpty() && !m_cell.endsWith(u'\n'))
            m_cell += u'\n';
    }

private:
    QString finishedCell()
    {
        QString text = m_cell;
        while (text.startsWith(kSoftBlank))
            text.remove(0, 1);
        while (text.endsWith(kSoftBlank))
            text.chop(1);
        text.replace(kSoftBlank, u' ');
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == kNoBreakSpace; }))
            return QString();
        text.replace(kNoBreakSpace, u' ');
        // The <br> a spreadsheet writes into an empty cell, and the one that
        // may end a cell's last line.
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }

    QStringList m_row;
    QString m_cell;
    bool m_inRow = false;
    bool m_inCell = false;
    int m_span = 1;
};

} // namespace

QString encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell)
{
    QString out = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<style>td{mso-number-format:\"\\@\";white-space:pre-wrap}br{mso-data-placement:same-cell}</style>"
        "</head><body><table>\n");
    for (int r = 0; r < rows; ++r) {
        out += u"<tr>";
        for (int c = 0; c < cols; ++c) {
            out += u"<td sdnum=\"2052;0;@\">";
            appendEscaped(out, cell(r, c));
            out += u"</td>";
        }
        out += u"</tr>\n";
    }
    out += u"</table></body></html>";
    return out;
}

std::vector<QStringList> decode(QStringView html)
{
    TableReader table;
    int depth = 0; // tables open; only the first one's own cells count
    bool done = false;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n && !done) {
        const QChar c = html[i];
        if (c == u'<') {
            if (html.sliced(i).startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            bool closing = false;
            const QString name = tagName(html, i, &closing);
            const qsizetype end = tagEnd(html, i);
            const QStringView tag = html.sliced(i, end - i);
            i = end;
            if (name.isEmpty())
                continue;
            if (!closing && (name == u"style" || name == u"script" || name == u"title")) {
                const qsizetype close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                i = close < 0 ? n : tagEnd(html, close);
                continue;
            }
            if (name == u"table") {
                depth += closing ? -1 : 1;
                if (closing && depth == 0) {
                    table.endRow();
                    done = true;
                }
                continue;
            }
            if (depth != 1)
                continue;
            if (name == u"tr")
                closing ? table.endRow() : table.startRow();
            else if (name == u"td" || name == u"th")
                closing ? table.endCell() : table.startCell(colspanOf(tag));
            else if (name == u"br" && table.inCell())
                table.lineBreak();
            else if ((name == u"p" || name == u"div" || name == u"li") && table.inCell())
                table.paragraph();
            continue;
        }
        if (depth < 1 || !table.inCell()) {
            ++i;
            continue;
        }
        if (c == u'&') {
            i = appendEntity(table.cell(), html, i);
        } else if (c == u'\r' || c == u'\n' || c == u'\t') {
            // Layout of the source: one blank for the whole run.
            while (i < n && (html[i] == u'\r' || html[i] == u'\n' || html[i] == u'\t' || html[i] == u' '))
                ++i;
            if (!table.cell().endsWith(kSoftBlank) && !table.cell().endsWith(u' '))
                table.cell() += kSoftBlank;
        } else {
            table.cell() += c;
            ++i;
        }
    }
    if (!done)
        table.endRow();
    return std::move(table.rows);
}

} // namespace ClipboardHtml
