// The grid's mouse handling: selecting cells, dragging borders, the wheel.
#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridPrivate.h"
#include "platform/grid/GridViewLayout.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace FlexGridDetail;

namespace {

constexpr int kAutoScrollIntervalMs = 60;
constexpr int kWheelNotch = 120;
constexpr int kRowsPerNotch = 3;

bool resizesColumns(int allowUserResizing)
{
    return allowUserResizing == 1 || allowUserResizing == 3;
}

bool resizesRows(int allowUserResizing)
{
    return allowUserResizing == 2 || allowUserResizing == 3;
}

// The direction a selecting drag outside the scrollable cells scrolls in.
int autoScrollDirection(int pos, int fixedExtent, int viewportExtent)
{
    if (pos < fixedExtent)
        return -1;
    if (pos >= viewportExtent)
        return 1;
    return 0;
}

} // namespace

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const GridViewLayout layout = viewLayout();
    d->drag = Private::Drag::None;
    d->lastMousePos = pos;

    if (resizesColumns(AllowUserResizing()) && pos.y() < layout.fixedHeight()) {
        const int col = layout.columnBorderAt(pos.x(), kBorderGrip);
        if (col >= 0) {
            d->drag = Private::Drag::ColumnWidth;
            d->resizedIndex = col;
            d->dragOrigin = pos.x();
            d->dragStartSize = twipScale().toPixelsX(ColWidth(col));
            return;
        }
    }
    if (resizesRows(AllowUserResizing()) && pos.x() < layout.fixedWidth()) {
        const int row = layout.rowBorderAt(pos.y(), kBorderGrip);
        if (row >= 0) {
            d->drag = Private::Drag::RowHeight;
            d->resizedIndex = row;
            d->dragOrigin = pos.y();
            d->dragStartSize = twipScale().toPixelsY(RowHeight(row));
            return;
        }
    }

    const GridSpan *row = layout.rowAt(pos.y());
    const GridSpan *col = layout.colAt(pos.x());
    if (row && col && row->index < FixedRows() && col->index >= FixedCols()) {
        Q_EMIT HeaderClick(col->index);
        return;
    }
    if (row && col && row->index >= FixedRows() && col->index < FixedCols() && Cols() > FixedCols()) {
        // A row number selects its row; Shift and a drag over the numbers
        // extend the selection by whole rows.
        d->drag = Private::Drag::SelectRows;
        ignoringGridErrors([&] { selectWholeRows(row->index, event->modifiers() & Qt::ShiftModifier); });
        return;
    }
    if (!row || !col || row->index < FixedRows() || col->index < FixedCols())
        return; // the header's corner and the grey beyond select nothing
    d->drag = Private::Drag::Select;
    QPointer<FlexGrid> self(this);
    ignoringGridErrors([&] {
        setCurrentCell(row->index, col->index, false);
        if (self)
            scrollCurrentCellIntoView();
    });
}

void FlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    d->lastMousePos = pos;
    ignoringGridErrors([&] {
        switch (d->drag) {
        case Private::Drag::None:
            break;
        case Private::Drag::ColumnWidth: {
            const int pixels = std::max(0, d->dragStartSize + pos.x() - d->dragOrigin);
            setColWidth(d->resizedIndex, int(std::lround(twipScale().toTwipsX(pixels))));
            return;
        }
        case Private::Drag::RowHeight: {
            const int pixels = std::max(0, d->dragStartSize + pos.y() - d->dragOrigin);
            setRowHeight(d->resizedIndex, int(std::lround(twipScale().toTwipsY(pixels))));
            return;
        }
        case Private::Drag::Select:
        case Private::Drag::SelectRows:
            extendSelectionTo(pos);
            if (d->drag != Private::Drag::None && !d->autoScroll.isActive())
                d->autoScroll.start(kAutoScrollIntervalMs, this);
            return;
        }
    });
    if (d->drag != Private::Drag::None || event->buttons() != Qt::NoButton)
        return;

    // Hovering: show where a border can be grabbed.
    const GridViewLayout layout = viewLayout();
    if (resizesColumns(AllowUserResizing()) && pos.y() < layout.fixedHeight()
        && layout.columnBorderAt(pos.x(), kBorderGrip) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else if (resizesRows(AllowUserResizing()) && pos.x() < layout.fixedWidth()
             && layout.rowBorderAt(pos.y(), kBorderGrip) >= 0)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->drag = Private::Drag::None;
    d->autoScroll.stop();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QPointer<FlexGrid> self(this);
    mousePressEvent(event);
    if (!self)
        return;
    // A double-click on a column's border in the header fits the column to
    // its text.
    if (d->drag == Private::Drag::ColumnWidth) {
        d->drag = Private::Drag::None;
        ignoringGridErrors([this] { fitColumnToText(d->resizedIndex); });
        return;
    }
    // Only a double-click on a scrollable cell, which the press made current,
    // is one: on a border, a header or the grey beyond, the current cell is
    // somewhere else and must not be acted on.
    if (d->drag != Private::Drag::Select)
        return;
    // The handler usually opens an editor; the rest of this click is not a
    // selecting drag.
    d->drag = Private::Drag::None;
    ignoringGridErrors([this] { Q_EMIT DblClick(); });
}

void FlexGrid::extendSelectionTo(QPoint pos)
{
    // The pressed cell stays current; only the other corner follows the mouse.
    const GridViewLayout layout = viewLayout();
    if (const GridSpan *row = layout.nearestScrollableRow(pos.y()))
        setRowSel(row->index);
    if (d->drag == Private::Drag::SelectRows)
        return; // whole rows: the columns stay all of them
    if (const GridSpan *col = layout.nearestScrollableCol(pos.x()))
        setColSel(col->index);
}

void FlexGrid::selectWholeRows(int row, bool extend)
{
    QPointer<FlexGrid> self(this);
    if (extend) {
        setCurrentCell(Row(), FixedCols(), true);
    } else {
        setCurrentCell(row, FixedCols(), false);
    }
    if (!self)
        return;
    setRowSel(row);
    setColSel(Cols() - 1);
}

void FlexGrid::selectAllCells()
{
    if (Rows() <= FixedRows() || Cols() <= FixedCols())
        return;
    QPointer<FlexGrid> self(this);
    setCurrentCell(FixedRows(), FixedCols(), false);
    if (!self)
        return;
    setRowSel(Rows() - 1);
    setColSel(Cols() - 1);
}

void FlexGrid::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->autoScroll.timerId())
        ignoringGridErrors([this] { autoScrollStep(); });
    else
        QAbstractScrollArea::timerEvent(event);
}

void FlexGrid::autoScrollStep()
{
    if (d->drag != Private::Drag::Select && d->drag != Private::Drag::SelectRows) {
        d->autoScroll.stop();
        return;
    }
    const GridViewLayout layout = viewLayout();
    const int down = autoScrollDirection(d->lastMousePos.y(), layout.fixedHeight(), layout.viewport().height());
    const int right = autoScrollDirection(d->lastMousePos.x(), layout.fixedWidth(), layout.viewport().width());
    if (down == 0 && right == 0) {
        d->autoScroll.stop();
        return;
    }
    const int topIndex = std::clamp(scrollIndexOfRow(TopRow()) + down, FixedRows(),
                                    std::max(FixedRows(), scrollIndexOfRow(maxTopRow())));
    const int top = rowAtScrollIndex(topIndex);
    if (top != TopRow())
        setTopRow(top);
    const int left = std::clamp(LeftCol() + right, FixedCols(), std::max(FixedCols(), maxLeftCol()));
    if (left != LeftCol())
        setLeftCol(left);
    extendSelectionTo(d->lastMousePos);
}

void FlexGrid::wheelEvent(QWheelEvent *event)
{
    event->accept();
    d->wheelRemainder += event->angleDelta().y();
    const int notches = d->wheelRemainder / kWheelNotch;
    d->wheelRemainder -= notches * kWheelNotch;
    if (notches == 0)
        return;
    ignoringGridErrors([&] {
        const int topIndex = std::clamp(scrollIndexOfRow(TopRow()) - notches * kRowsPerNotch, FixedRows(),
                                        std::max(FixedRows(), scrollIndexOfRow(maxTopRow())));
        const int top = rowAtScrollIndex(topIndex);
        if (top != TopRow())
            setTopRow(top);
    });
}
