#include "files/ContactPrinter.h"

#include "app/ContactColumns.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The grid's 宋体 where it is installed, otherwise the CJK fonts a Linux
// desktop has; a PDF embeds the one used.
QFont printFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("AR PL UMing CN")});
    font.setPointSizeF(9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Line breaks of any kind as the line separator a text layout breaks at.
QString layoutText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// `text` laid out in lines of at most `width`, broken between words where
// one fits and anywhere where none does (a long number, an address).
class WrappedText
{
public:
    WrappedText(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
        : m_layout(layoutText(text), font, device)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_height = y;
    }

    qreal height() const { return m_height; }
    void draw(QPainter &painter, QPointF at, const QRectF &clip)
    {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        m_layout.draw(&painter, at);
        painter.restore();
    }

private:
    QTextLayout m_layout;
    qreal m_height = 0;
};

} // namespace

struct ContactPrinter::Geometry
{
    int pageWidth = 0;
    int pageHeight = 0;
    int padding = 0;
    int lineHeight = 0;
    int topBand = 0;    // the name and the date, with room below
    int bottomBand = 0; // room above the page number, and the number
    int headerHeight = 0;
    std::vector<int> lefts;
    std::vector<int> widths;
    std::vector<int> rowHeights;
    std::vector<size_t> pageStarts; // the first row of each page; one past the last ends
};

ContactPrinter::ContactPrinter(PrintLayoutOptions options, std::vector<PackedRow> rows)
    : m_options(std::move(options)), m_rows(std::move(rows)), m_font(printFont())
{
    std::erase_if(m_options.columns, [](int c) { return c < 1 || c > int(kContactColumns.size()); });
    if (m_options.columns.empty())
        m_options.columns = defaultColumns();
}

std::vector<int> ContactPrinter::defaultColumns()
{
    return {1, 7, 5, 9, 4, 10};
}

QString ContactPrinter::columnTitle(int column)
{
    if (column < 1 || column > int(kContactColumns.size()))
        return {};
    return QString::fromUtf16(kContactColumns[size_t(column - 1)].header);
}

int ContactPrinter::columnOfTitle(const QString &title)
{
    for (size_t i = 0; i < kContactColumns.size(); ++i) {
        if (title.trimmed() == QString::fromUtf16(kContactColumns[i].header))
            return int(i) + 1;
    }
    return 0;
}

QString ContactPrinter::cellText(size_t row, size_t column) const
{
    return m_rows[row].cell(m_options.columns[column] - 1).toString();
}

ContactPrinter::Geometry ContactPrinter::measure(QPainter &painter, int pageWidth, int pageHeight) const
{
    Geometry g;
    g.pageWidth = pageWidth;
    g.pageHeight = pageHeight;
    painter.setFont(m_font);
    const QFontMetrics metrics = painter.fontMetrics();
    g.padding = std::max(1, metrics.height() / 4);
    g.lineHeight = metrics.height();
    g.topBand = g.lineHeight + 2 * g.padding;
    g.bottomBand = g.lineHeight + 2 * g.padding;

    // The window's widths in proportion, over the whole page width.
    int designed = 0;
    for (const int c : m_options.columns)
        designed += kContactColumns[size_t(c - 1)].widthTwips;
    int left = 0;
    int used = 0;
    for (size_t i = 0; i < m_options.columns.size(); ++i) {
        used += kContactColumns[size_t(m_options.columns[i] - 1)].widthTwips;
        const int right = int(std::lround(double(pageWidth) * used / designed));
        g.lefts.push_back(left);
        g.widths.push_back(right - left);
        left = right;
    }

    auto rowHeight = [&](auto textOf) {
        qreal tallest = g.lineHeight;
        for (size_t i = 0; i < g.widths.size(); ++i) {
            const QString text = textOf(i);
            if (!text.isEmpty())
                tallest = std::max(tallest, WrappedText(text, m_font, painter.device(), g.widths[i] - 2 * g.padding).height());
        }
        return int(std::ceil(tallest)) + 2 * g.padding;
    };
    g.headerHeight = rowHeight([&](size_t i) { return columnTitle(m_options.columns[i]); });
    // A contact taller than a page is cut at the page's end.
    const int room = std::max(1, pageHeight - g.topBand - g.bottomBand - g.headerHeight);
    g.rowHeights.reserve(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r)
        g.rowHeights.push_back(std::min(room, rowHeight([&](size_t i) { return cellText(r, i); })));

    g.pageStarts.push_back(0);
    int filled = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (filled > 0 && filled + g.rowHeights[r] > room) {
            g.pageStarts.push_back(r);
            filled = 0;
        }
        filled += g.rowHeights[r];
    }
    g.pageStarts.push_back(m_rows.size());
    return g;
}

namespace {

QSize paintableSize(QPagedPaintDevice &device)
{
    // The painter's origin is the paintable area's corner on every paged
    // device, and the device's size is that area's, in its own pixels.
    return QSize(device.width(), device.height());
}

} // namespace

int ContactPrinter::pageCount(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QSize size = paintableSize(device);
    const int pages = int(measure(painter, size.width(), size.height()).pageStarts.size()) - 1;
    painter.end();
    return pages;
}

int ContactPrinter::print(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QSize size = paintableSize(device);
    const Geometry g = measure(painter, size.width(), size.height());
    const int pages = int(g.pageStarts.size()) - 1;
    const QPen gridPen(QColor(96, 96, 96), std::max(1, g.lineHeight / 24));
    const QColor headerFill(225, 225, 225);

    auto drawRow = [&](int top, int height, auto textOf, bool header) {
        for (size_t i = 0; i < g.widths.size(); ++i) {
            const QRect cell(g.lefts[i], top, g.widths[i], height);
            if (header)
                painter.fillRect(cell, headerFill);
            painter.setPen(gridPen);
            painter.drawRect(cell);
            const QString text = textOf(i);
            if (text.isEmpty())
                continue;
            painter.setPen(Qt::black);
            WrappedText wrapped(text, m_font, painter.device(), g.widths[i] - 2 * g.padding);
            wrapped.draw(painter, QPointF(cell.left() + g.padding, cell.top() + g.padding),
                         cell.adjusted(g.padding, g.padding, -g.padding, -g.padding));
        }
    };

    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage())
            return 0;
        painter.setPen(Qt::black);
        const QRect top(0, 0, g.pageWidth, g.lineHeight);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_options.listName);
        painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_options.date);

        int y = g.topBand;
        drawRow(y, g.headerHeight, [&](size_t i) { return columnTitle(m_options.columns[i]); }, true);
        y += g.headerHeight;
        for (size_t r = g.pageStarts[size_t(page)]; r < g.pageStarts[size_t(page) + 1]; ++r) {
            drawRow(y, g.rowHeights[r], [&](size_t i) { return cellText(r, i); }, false);
            y += g.rowHeights[r];
        }

        painter.setPen(Qt::black);
        painter.drawText(QRect(0, g.pageHeight - g.lineHeight, g.pageWidth, g.lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}
