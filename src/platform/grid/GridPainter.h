#pragma once

#include <QColor>
#include <QRect>

class GridModel;
class GridViewLayout;
class QFontMetrics;
class QPainter;
class QPalette;
class QString;

// The grid's colours: cells and fixed cells in the system colours, the area
// beyond the cells and the grid lines in fixed greys and black.
// The least contrast of a selected cell's text against its background.
constexpr double kSelectedTextContrast = 4.5;

struct GridColours
{
    QColor cell;
    QColor cellText;
    QColor fixed;
    QColor fixedText;
    QColor selected;
    QColor selectedText;
    QColor outside{128, 128, 128};
    QColor gridLine{192, 192, 192};
    QColor fixedGridLine{0, 0, 0};

    static GridColours fromPalette(const QPalette &palette);
};

// Paints the cells of a GridViewLayout. Each cell owns the grid lines on its
// right and bottom edge; its text is one line, left-aligned, vertically
// centred and clipped to the cell.
class GridPainter
{
public:
    GridPainter(const GridModel &grid, const GridViewLayout &layout, const GridColours &colours, bool hasFocus);

    // Paints what meets `exposed` and returns how many cells that took.
    int paint(QPainter &painter, const QRect &exposed) const;

    // The text a cell shows: its first line, shortened to what a cell `width`
    // pixels wide can show at all.
    static QString shownText(const QString &text, int width);
    // The width, pixels, of a cell that shows the first line of `text` whole.
    static int fittingWidth(const QFontMetrics &metrics, const QString &text);
    // True when a cell `width` pixels wide shows `text` whole: one line that
    // fits between the paddings.
    static bool showsWhole(const QFontMetrics &metrics, const QString &text, int width);

private:
    void paintCell(QPainter &painter, int row, int col, const QRect &rect) const;
    bool isSelected(int row, int col) const;

    const GridModel &m_grid;
    const GridViewLayout &m_layout;
    GridColours m_colours;
    bool m_hasFocus;
    int m_selTop;
    int m_selBottom;
    int m_selLeft;
    int m_selRight;
};
