#include "platform/grid/GridPainter.h"

#include "platform/grid/CellText.h"
#include "platform/grid/model/ColourContrast.h"

#include "platform/grid/GridViewLayout.h"
#include "platform/grid/model/GridModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int kTextPaddingLeft = 3;
constexpr int kTextPaddingRight = 2;
constexpr int kArrowWidth = 7; // the sort direction triangle, pixels
constexpr int kArrowHeight = 4;

// A small filled triangle in `area`'s right end, tip up for ascending.
void paintSortArrow(QPainter &painter, const QRect &area, bool descending, const QColor &colour)
{
    const int x = area.right() - kArrowWidth + 1;
    const int y = area.center().y() - kArrowHeight / 2;
    const QPoint up[] = {{x, y + kArrowHeight}, {x + kArrowWidth - 1, y + kArrowHeight}, {x + kArrowWidth / 2, y}};
    const QPoint down[] = {{x, y}, {x + kArrowWidth - 1, y}, {x + kArrowWidth / 2, y + kArrowHeight}};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(descending ? down : up, 3);
    painter.restore();
}

} // namespace

GridColours GridColours::fromPalette(const QPalette &palette)
{
    GridColours colours;
    colours.cell = palette.color(QPalette::Base);
    colours.cellText = palette.color(QPalette::Text);
    colours.fixed = palette.color(QPalette::Button);
    colours.fixedText = palette.color(QPalette::ButtonText);
    colours.selected = palette.color(QPalette::Highlight);
    colours.selectedText = palette.color(QPalette::HighlightedText);
    // Selected text must stay readable: 4.5:1 at least, where the theme's
    // highlight (Fusion's #308CC6 under white: 3.7:1) gives less.
    colours.selected = QColor::fromRgb(ColourContrast::backgroundReaching(
        colours.selectedText.rgb(), colours.selected.rgb(), kSelectedTextContrast));
    return colours;
}

GridPainter::GridPainter(const GridModel &grid, const GridViewLayout &layout, const GridColours &colours,
                         bool hasFocus)
    : m_grid(grid)
    , m_layout(layout)
    , m_colours(colours)
    , m_hasFocus(hasFocus)
    , m_selTop(std::min(grid.Row(), grid.RowSel()))
    , m_selBottom(std::max(grid.Row(), grid.RowSel()))
    , m_selLeft(std::min(grid.Col(), grid.ColSel()))
    , m_selRight(std::max(grid.Col(), grid.ColSel()))
{
}

int GridPainter::paint(QPainter &painter, const QRect &exposed) const
{
    painter.save();
    painter.setClipRect(exposed);
    const QRect cells(0, 0, m_layout.cellsRight(), m_layout.cellsBottom());
    // Only the strips beyond the cells are grey; the cells cover the rest.
    const QRect viewport(QPoint(0, 0), m_layout.viewport());
    painter.fillRect(QRect(cells.right() + 1, 0, viewport.width() - cells.width(), viewport.height()) & exposed,
                     m_colours.outside);
    painter.fillRect(QRect(0, cells.bottom() + 1, cells.width(), viewport.height() - cells.height()) & exposed,
                     m_colours.outside);

    int painted = 0;
    for (const GridSpan &row : m_layout.rows()) {
        if (row.end() <= exposed.top() || row.start > exposed.bottom())
            continue;
        for (const GridSpan &col : m_layout.cols()) {
            if (col.end() <= exposed.left() || col.start > exposed.right())
                continue;
            paintCell(painter, row.index, col.index, QRect(col.start, row.start, col.size, row.size));
            ++painted;
        }
    }
    painter.restore();
    return painted;
}

QString GridPainter::shownText(const QString &text, int width)
{
    qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            length = i;
            break;
        }
    }
    // No glyph is narrower than a pixel, so more characters than pixels can
    // never show; cutting there keeps a long note from being laid out whole.
    length = std::min<qsizetype>(length, std::max(0, width) + 1);
    return length == text.size() ? text : text.left(length);
}

namespace {

qsizetype firstLineLength(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    }
    return text.size();
}

} // namespace

int GridPainter::fittingWidth(const QFontMetrics &metrics, const QString &text)
{
    // The text, its paddings and the grid line the cell owns on its right.
    const QString line = text.left(firstLineLength(text));
    return kTextPaddingLeft + metrics.horizontalAdvance(line) + kTextPaddingRight + 1;
}

bool GridPainter::showsWhole(const QFontMetrics &metrics, const QString &text, int width)
{
    if (firstLineLength(text) != text.size())
        return false; // the lines after the first never show
    // More characters than pixels never fit; that spares laying out a long note.
    if (text.size() > width)
        return false;
    return fittingWidth(metrics, text) <= width;
}

bool GridPainter::isSelected(int row, int col) const
{
    if (m_grid.HighLight() != 1 || row < m_grid.FixedRows() || col < m_grid.FixedCols())
        return false;
    if (row < m_selTop || row > m_selBottom || col < m_selLeft || col > m_selRight)
        return false;
    // With the focus the current cell shows the focus rectangle instead.
    return !(m_hasFocus && row == m_grid.Row() && col == m_grid.Col());
}

void GridPainter::paintCell(QPainter &painter, int row, int col, const QRect &rect) const
{
    const bool fixed = row < m_grid.FixedRows() || col < m_grid.FixedCols();
    const bool selected = isSelected(row, col);
    const QRect inside = rect.adjusted(0, 0, -1, -1);

    painter.fillRect(inside, fixed ? m_colours.fixed : selected ? m_colours.selected : m_colours.cell);
    painter.setPen(fixed ? m_colours.fixedGridLine : m_colours.gridLine);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());

    QRect textArea = inside.adjusted(kTextPaddingLeft, 0, -kTextPaddingRight, 0);
    if (row < m_grid.FixedRows() && col == m_grid.sortIndicatorCol() && textArea.width() > kArrowWidth) {
        paintSortArrow(painter, textArea, m_grid.sortIndicatorDescending(), m_colours.fixedText);
        textArea.setRight(textArea.right() - kArrowWidth - kTextPaddingRight);
    }
    const QString text = cellDisplayText(painter.fontMetrics(), m_grid.TextMatrix(row, col), textArea.width());
    if (!text.isEmpty()) {
        painter.setPen(fixed ? m_colours.fixedText : selected ? m_colours.selectedText : m_colours.cellText);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    if (m_hasFocus && !fixed && row == m_grid.Row() && col == m_grid.Col() && inside.width() > 2
        && inside.height() > 2) {
        QPen pen(m_colours.cellText, 1, Qt::DotLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inside.adjusted(1, 1, -2, -2));
    }
}
