#include "platform/grid/GridViewLayout.h"

#include "platform/grid/model/GridModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Lays out `fixedCount` fixed spans, then scrollable ones from `first` on
// until `limit` pixels are covered; returns the number of fixed spans. Edges
// are rounded, not sizes: an edge lies where its distance in twips from the
// grid's own position in the form falls, so a control placed in twips over a
// cell (the cell editor) meets the cell's pixels exactly, however the widths
// divide into pixels.
// `next(i)` is the first index after i worth laying out (rows a filter
// hides are stepped over, not visited).
template<typename SizeOf, typename ToPixels, typename Next>
size_t layOut(std::vector<GridSpan> &spans, int fixedCount, int first, int count, int limit, double origin,
              SizeOf sizeOf, ToPixels toPixels, Next next)
{
    const int originPixels = toPixels(origin);
    double twips = 0;
    const auto add = [&](int i) {
        const int size = sizeOf(i);
        if (size <= 0)
            return;
        const int start = toPixels(origin + twips) - originPixels;
        twips += size;
        const int end = toPixels(origin + twips) - originPixels;
        if (end > start)
            spans.push_back({i, start, end - start});
    };
    for (int i = 0; i < std::min(fixedCount, count); ++i)
        add(i);
    const size_t fixedSpans = spans.size();
    const auto covered = [&] { return spans.empty() ? 0 : spans.back().end(); };
    for (int i = next(std::max(first, fixedCount) - 1); i < count && covered() < limit; i = next(i))
        add(i);
    return fixedSpans;
}

} // namespace

GridViewLayout::GridViewLayout(const GridModel &grid, TwipScale scale, QSize viewport, QPointF originTwips)
    : m_viewport(viewport)
{
    m_fixedRowSpans = layOut(m_rows, grid.FixedRows(), grid.TopRow(), grid.Rows(), viewport.height(),
                             originTwips.y(), [&](int row) { return grid.RowHeight(row); },
                             [&](double twips) { return scale.toPixelsY(twips); },
                             [&](int row) { return grid.nextShownRow(row + 1); });
    m_fixedColSpans = layOut(m_cols, grid.FixedCols(), grid.LeftCol(), grid.Cols(), viewport.width(),
                             originTwips.x(), [&](int col) { return grid.ColWidth(col); },
                             [&](double twips) { return scale.toPixelsX(twips); }, [](int col) { return col + 1; });
    m_fixedHeight = m_fixedRowSpans ? m_rows[m_fixedRowSpans - 1].end() : 0;
    m_fixedWidth = m_fixedColSpans ? m_cols[m_fixedColSpans - 1].end() : 0;
}

std::optional<QRect> GridViewLayout::cellRect(int row, int col) const
{
    const auto findSpan = [](const std::vector<GridSpan> &spans, int index) -> const GridSpan * {
        for (const GridSpan &span : spans) {
            if (span.index == index)
                return &span;
        }
        return nullptr;
    };
    const GridSpan *r = findSpan(m_rows, row);
    const GridSpan *c = findSpan(m_cols, col);
    if (!r || !c)
        return std::nullopt;
    return QRect(c->start, r->start, c->size, r->size);
}

int GridViewLayout::fullyVisibleScrollableRows() const
{
    return fullyVisible(m_rows, m_fixedRowSpans, m_viewport.height());
}

int GridViewLayout::fullyVisibleScrollableCols() const
{
    return fullyVisible(m_cols, m_fixedColSpans, m_viewport.width());
}

const GridSpan *GridViewLayout::spanAt(const std::vector<GridSpan> &spans, int pos)
{
    for (const GridSpan &span : spans) {
        if (pos >= span.start && pos < span.end())
            return &span;
    }
    return nullptr;
}

const GridSpan *GridViewLayout::nearestScrollable(const std::vector<GridSpan> &spans, size_t fixedCount, int pos)
{
    if (spans.size() <= fixedCount)
        return nullptr;
    for (size_t i = fixedCount; i < spans.size(); ++i) {
        if (pos < spans[i].end())
            return &spans[i];
    }
    return &spans.back();
}

int GridViewLayout::borderAt(const std::vector<GridSpan> &spans, int pos, int tolerance)
{
    int best = -1;
    int bestDistance = tolerance + 1;
    for (const GridSpan &span : spans) {
        // The border is the span's last pixel, where its grid line is drawn.
        const int distance = std::abs(pos - (span.end() - 1));
        if (distance < bestDistance) {
            best = span.index;
            bestDistance = distance;
        }
    }
    return best;
}

int GridViewLayout::fullyVisible(const std::vector<GridSpan> &spans, size_t fixedCount, int limit)
{
    int count = 0;
    for (size_t i = fixedCount; i < spans.size() && spans[i].end() <= limit; ++i)
        ++count;
    return std::max(1, count);
}
