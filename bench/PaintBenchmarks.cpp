// A full repaint of the main window's grid, shown at 1800 by 450 pixels or
// so, holding 10, 100,000 and 1,000,000 contacts and scrolled to the middle:
// the cost must stay that of the cells in view. The floors: filling the same
// image, and QPainter drawing the texts of the same cells with no grid logic.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "platform/grid/FlexGrid.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

using benchmark::State;

// 10 contacts leave most of the view empty; 30 just fill it, so 30, 100k
// and 1M paint the same number of cells.
std::vector<int> paintSizes(const BenchSession &session)
{
    std::vector<int> sizes = {10, 30};
    sizes.insert(sizes.end(), session.sizes().begin(), session.sizes().end());
    return sizes;
}
constexpr int kGridHeightPixels = 450;

std::string name(const char *what, int rows)
{
    return std::string(what) + "/" + sizeLabel(rows);
}

// The window as the program opens it, made taller so that the grid shows
// about 450 pixels of rows; the layout on resize does the rest.
void sizeWindow(BenchSession &session)
{
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    const int missing = kGridHeightPixels - grid.height();
    if (missing != 0) {
        form.setHeight(form.Height() + missing * grid.twipScale().y);
        session.settle();
    }
}

// The list loaded and scrolled so that the middle contact is at the top of
// the view, with the cursor on it.
void showMiddle(BenchSession &session, int rows)
{
    sizeWindow(session);
    FlexGrid &grid = session.grid();
    session.loadGrid(rows);
    const int middle = std::max(1, rows / 2);
    grid.setTopRow(std::min(middle, grid.maxTopRow()));
    grid.setRow(middle);
    grid.setCol(1);
    session.settle();
}

QImage canvasFor(const QWidget &widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

void paintGrid(State &state, BenchSession &session, int rows)
{
    showMiddle(session, rows);
    FlexGrid &grid = session.grid();
    QImage image = canvasFor(grid);
    for (auto _ : state) {
        grid.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width_px"] = grid.width();
    state.counters["height_px"] = grid.height();
    state.SetItemsProcessed(state.iterations());
}

void fillFloor(State &state, BenchSession &session)
{
    sizeWindow(session);
    QImage image = canvasFor(session.grid());
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// Every cell in view filled and its text drawn, at the same places.
void drawCellsFloor(State &state, BenchSession &session, int rows)
{
    showMiddle(session, rows);
    FlexGrid &grid = session.grid();
    const TwipScale scale = grid.twipScale();
    QImage image = canvasFor(grid);
    int cells = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(grid.font());
        cells = 0;
        int y = 0;
        for (int r = grid.TopRow(); r < grid.Rows() && y < grid.height(); ++r) {
            const int h = scale.toPixelsY(grid.RowHeight(r));
            int x = 0;
            for (int c = grid.LeftCol(); c < grid.Cols() && x < grid.width(); ++c) {
                const int w = scale.toPixelsX(grid.ColWidth(c));
                const QRect cell(x, y, w, h);
                painter.fillRect(cell, Qt::white);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 grid.cellView(r, c).toString());
                x += w;
                ++cells;
            }
            y += h;
        }
    }
    state.counters["cells"] = cells;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

void registerPaintBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : paintSizes(session)) {
        addBenchmark(name("Paint", rows), [&session, rows](State &state) {
            paintGrid(state, session, rows);
        })->Unit(benchmark::kMillisecond)->MinTime(0.5);
    }
    addBenchmark("Baseline/PaintFillImage", [&session](State &state) {
        fillFloor(state, session);
    })->Unit(benchmark::kMillisecond)->MinTime(0.3);
    const int largest = session.largest();
    addBenchmark(name("Baseline/PaintCellTexts", largest), [&session, largest](State &state) {
        drawCellsFloor(state, session, largest);
    })->Unit(benchmark::kMillisecond)->MinTime(0.5);

    for (const int rows : paintSizes(session)) {
        const std::string size = " " + sizeLabel(rows);
        report.compare("Paint" + size, name("Paint", rows),
                       {name("Baseline/PaintCellTexts", largest)},
                       "QPainter: fill and text of the same cells in view");
    }
    for (const int rows : session.sizes())
        report.compare("  Paint " + sizeLabel(rows) + " vs 30 rows", name("Paint", rows),
                       {name("Paint", 30)}, "the same full view with 30 contacts (growth with Rows)");
}
