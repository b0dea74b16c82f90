#include "platform/grid/FlexGrid.h"

#include "platform/controls/CompositionHandOver.h"
#include "platform/grid/FlexGridPrivate.h"
#include "platform/grid/GridAccessible.h"
#include "platform/grid/GridPainter.h"
#include "platform/grid/GridViewLayout.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace FlexGridDetail;

namespace {

// The grid asks for 宋体 9 pt; where that is not installed a CJK font that is
// takes its place, so Chinese text never shows as boxes.
QFont gridFont()
{
    static const bool substituted = [] {
        const QStringList fallbacks{QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
        QFont::insertSubstitutions(QStringLiteral("宋体"), fallbacks);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), fallbacks.mid(1));
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("宋体"), 9);
    font.setBold(false);
    return font;
}

constexpr int kMinimumRowHeightPixels = 18;

} // namespace

FlexGrid::FlexGrid(QWidget *parent, TwipScale scale)
    : QAbstractScrollArea(parent), Placement(this, scale), d(std::make_unique<Private>())
{
    // The sunken border is two pixels wide, as the editor's placement counts
    // it, whatever the style would draw.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true); // border cursors on hover
    setFont(gridFont());
    applyFontMetrics();
    updateGeometries();
    d->handOver = new CompositionHandOver(this);
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::setVisible(bool visible)
{
    QAbstractScrollArea::setVisible(visible);
}

void FlexGrid::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

bool FlexGrid::FontBold() const
{
    return font().bold();
}

void FlexGrid::setFontBold(bool bold)
{
    QFont changed = font();
    changed.setBold(bold);
    setFont(changed);
}

void FlexGrid::applyFontMetrics()
{
    const int pixels = std::max(kMinimumRowHeightPixels, fontMetrics().height() + 4);
    setDefaultRowHeight(int(std::lround(twipScale().toTwipsY(pixels))));
}

void FlexGrid::currentCellChanged()
{
    viewport()->update();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    GridAccessible::currentCellMoved(this);
    GridAccessible::selectionMayHaveChanged(this);
    Q_EMIT RowColChange();
}

void FlexGrid::contentsChanged()
{
    viewport()->update();
    GridAccessible::contentsChanged(this);
    GridAccessible::selectionMayHaveChanged(this);
}

void FlexGrid::cellTextChanged(int row, int col)
{
    GridAccessible::cellTextChanged(this, row, col);
}

std::optional<QPoint> FlexGrid::cellAtViewportPoint(QPoint point) const
{
    const GridViewLayout layout = viewLayout();
    const GridSpan *row = layout.rowAt(point.y());
    const GridSpan *col = layout.colAt(point.x());
    if (!row || !col)
        return std::nullopt;
    return QPoint(col->index, row->index);
}

void FlexGrid::geometryChanged()
{
    fitNumberColumn();
    updateGeometries();
}

void FlexGrid::setNumberColumnFit(int designedTwips)
{
    d->numberColumnDesigned = designedTwips;
    d->numberColumnFitted = ColWidth(0);
    d->numberColumnUserSet = false;
    fitNumberColumn();
}

void FlexGrid::fitNumberColumn()
{
    if (d->numberColumnDesigned <= 0 || Cols() < 1)
        return;
    const int largest = std::max(1, Rows() - 1);
    const int digits = int(QString::number(largest).size());
    int digitPixels = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        digitPixels = std::max(digitPixels, fontMetrics().horizontalAdvance(QChar(digit)));
    // The cell's text padding (3 + 2), its grid line and one pixel to spare.
    const int pixels = digits * digitPixels + 7;
    const int needed = std::max(d->numberColumnDesigned, int(std::lround(twipScale().toTwipsX(pixels))));
    const int current = ColWidth(0);
    if (current != d->numberColumnFitted)
        d->numberColumnUserSet = true;
    const int target = d->numberColumnUserSet ? std::max(current, needed) : needed;
    d->numberColumnFitted = target;
    if (target != current)
        setColWidth(0, target);
}

void FlexGrid::placementChanged()
{
    // A hidden grid has its resize event only when it is shown; until then
    // scrolling is worked out against the inside of its frame.
    if (!isVisible()) {
        const QSize size = contentsRect().size();
        setViewportSize(int(std::lround(twipScale().toTwipsX(size.width()))),
                        int(std::lround(twipScale().toTwipsY(size.height()))));
    }
}

GridViewLayout FlexGrid::viewLayout() const
{
    return GridViewLayout(*this, twipScale(), viewport()->size(), QPointF(Left(), Top()));
}

std::optional<QRect> FlexGrid::cellRect(int row, int col) const
{
    return viewLayout().cellRect(row, col);
}

bool FlexGrid::event(QEvent *event)
{
    // While a composition begun here goes to the editor, so do the keys.
    if (d->handOver && d->handOver->forward(event))
        return true;
    // Tab and Shift+Tab are keys of the grid, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool FlexGrid::focusNextPrevChild(bool)
{
    return false;
}

void FlexGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const GridViewLayout layout = viewLayout();
    GridPainter(*this, layout, GridColours::fromPalette(palette()), hasFocus()).paint(painter, event->rect());
}

void FlexGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    setViewportSize(int(std::lround(twipScale().toTwipsX(size.width()))),
                    int(std::lround(twipScale().toTwipsY(size.height()))));
    updateGeometries();
}

void FlexGrid::scrollContentsBy(int, int)
{
    // The bars hold TopRow and LeftCol; the cells are painted afresh rather
    // than shifted by pixels.
    if (d->syncingBars)
        return;
    ignoringGridErrors([this] {
        const int top = rowAtScrollIndex(verticalScrollBar()->value());
        if (top != TopRow())
            setTopRow(top);
        if (horizontalScrollBar()->value() != LeftCol())
            setLeftCol(horizontalScrollBar()->value());
    });
    viewport()->update();
}

void FlexGrid::updateGeometries()
{
    if (d->updatingGeometries) {
        d->geometriesDirty = true;
        return;
    }
    const QScopedValueRollback guard(d->updatingGeometries, true);
    // A bar that comes or goes resizes the viewport, which changes the
    // ranges again; a few rounds settle that without chasing a flip-flop.
    for (int round = 0; round < 4; ++round) {
        d->geometriesDirty = false;
        syncScrollBars();
        if (!d->geometriesDirty)
            break;
    }
    viewport()->update();
}

void FlexGrid::syncScrollBars()
{
    const GridViewLayout layout = viewLayout();
    const QScopedValueRollback guard(d->syncingBars, true);

    QScrollBar *vertical = verticalScrollBar();
    // Counted in shown rows, so a filter's few rows scroll as a short list.
    const int top = scrollIndexOfRow(TopRow());
    const int firstRow = std::min(FixedRows(), top);
    vertical->setRange(firstRow, std::max({firstRow, scrollIndexOfRow(maxTopRow()), top}));
    vertical->setPageStep(layout.fullyVisibleScrollableRows());
    vertical->setSingleStep(1);
    vertical->setValue(top);

    QScrollBar *horizontal = horizontalScrollBar();
    const int left = LeftCol();
    const int firstCol = std::min(FixedCols(), left);
    horizontal->setRange(firstCol, std::max({firstCol, maxLeftCol(), left}));
    horizontal->setPageStep(layout.fullyVisibleScrollableCols());
    horizontal->setSingleStep(1);
    horizontal->setValue(left);
}

void FlexGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // A reader follows the current cell, not the grid as a whole: told of
    // the cell now and again once Qt has announced the grid itself.
    GridAccessible::currentCellMoved(this);
    GridAccessible::focusArrived(this);
}

void FlexGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void FlexGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFontMetrics();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}
