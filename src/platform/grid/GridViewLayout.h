#pragma once

#include "platform/controls/Placement.h"

#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class GridModel;

// One row or column as the view shows it, in viewport pixels.
struct GridSpan
{
    int index = 0;
    int start = 0;
    int size = 0;
    int end() const { return start + size; }
};

// Where the cells in view lie: the fixed rows and columns first, then the
// scrollable ones from TopRow and LeftCol until the viewport is full. Rows and
// columns of size 0 are hidden and get no span. Building one costs what the
// view shows, never what the grid holds, so paint and mouse handling stay
// cheap with a million rows.
class GridViewLayout
{
public:
    // `originTwips` is where the grid stands in its form: edges are rounded
    // as the form rounds the edges of controls placed in twips.
    GridViewLayout(const GridModel &grid, TwipScale scale, QSize viewport, QPointF originTwips = {});

    const std::vector<GridSpan> &rows() const { return m_rows; }
    const std::vector<GridSpan> &cols() const { return m_cols; }
    QSize viewport() const { return m_viewport; }

    // The right and bottom edge of the cells; grey lies beyond.
    int cellsRight() const { return m_cols.empty() ? 0 : m_cols.back().end(); }
    int cellsBottom() const { return m_rows.empty() ? 0 : m_rows.back().end(); }
    // The extent of the fixed columns (rows) on the left (top).
    int fixedWidth() const { return m_fixedWidth; }
    int fixedHeight() const { return m_fixedHeight; }

    const GridSpan *rowAt(int y) const { return spanAt(m_rows, y); }
    const GridSpan *colAt(int x) const { return spanAt(m_cols, x); }
    // The scrollable row (column) nearest to y (x), for a drag that left the
    // cells; nullptr when no scrollable row (column) is in view.
    const GridSpan *nearestScrollableRow(int y) const { return nearestScrollable(m_rows, m_fixedRowSpans, y); }
    const GridSpan *nearestScrollableCol(int x) const { return nearestScrollable(m_cols, m_fixedColSpans, x); }

    std::optional<QRect> cellRect(int row, int col) const;

    // Scrollable rows that are entirely in view, at least 1: the page size.
    int fullyVisibleScrollableRows() const;
    int fullyVisibleScrollableCols() const;

    // The column (row) whose right (bottom) border lies within `tolerance`
    // pixels of x (y), nearest first; -1 when there is none.
    int columnBorderAt(int x, int tolerance) const { return borderAt(m_cols, x, tolerance); }
    int rowBorderAt(int y, int tolerance) const { return borderAt(m_rows, y, tolerance); }

private:
    static const GridSpan *spanAt(const std::vector<GridSpan> &spans, int pos);
    static const GridSpan *nearestScrollable(const std::vector<GridSpan> &spans, size_t fixedCount, int pos);
    static int borderAt(const std::vector<GridSpan> &spans, int pos, int tolerance);
    static int fullyVisible(const std::vector<GridSpan> &spans, size_t fixedCount, int limit);

    QSize m_viewport;
    std::vector<GridSpan> m_rows;
    std::vector<GridSpan> m_cols;
    size_t m_fixedRowSpans = 0;
    size_t m_fixedColSpans = 0;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
};
