#pragma once

#include "platform/controls/Placement.h"
#include "platform/grid/model/GridModel.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>

class CompositionHandOver;
class GridViewLayout;
enum class CursorAction;

// The contact grid control: GridModel shown in a painted scroll area. It paints
// only the cells in view, scrolls by whole rows and columns (the scroll bars'
// values are TopRow and LeftCol), selects with the mouse, lets the user drag
// column borders in the fixed row and row borders in the fixed column, and
// moves the current cell with the arrow, page, Home and End keys among the
// scrollable cells.
//
// Events, all raised synchronously on the user-interface thread:
//  - RowColChange() after every change of the current cell, by code or user,
//    before the call that caused it returns;
//  - KeyDown(keyCode, shift) for every key, before the grid acts on it
//    (keyCode as in KeyCodes.h, shift 1 Shift + 2 Ctrl + 4 Alt);
//  - KeyPress(keyAscii) for every typed character (Tab, Enter, Esc, Backspace
//    and input-method text included) after its KeyDown; a handler that sets
//    keyAscii to 0 swallows it; none for navigation keys;
//  - DblClick() after the click has made the cell under the mouse current;
//  - HeaderClick(col) for a click on a fixed-row cell of a scrollable column
//    (not on a border being dragged); the current cell does not move;
//  - CompositionStart() when an input method starts composing text while the
//    grid has the focus (after KeyDown with KeyCode::InputMethod). When the
//    handler shows the composition editor (setCompositionEditor) and leaves
//    the focus on the grid, the grid passes the composition, and every key
//    the input method lets through, on to that editor and gives it the focus
//    once the composition has ended; a handler that moves the focus itself
//    gets the composition handed on, as it gets the rest of a committed text.
// Tab and Shift+Tab reach KeyDown/KeyPress instead of moving the focus.
class FlexGrid : public QAbstractScrollArea, public GridModel, public Placement
{
    Q_OBJECT

public:
    FlexGrid(QWidget *parent, TwipScale scale);
    ~FlexGrid() override;

    bool Visible() const { return !isHidden(); }
    void setVisible(bool visible) override;
    void SetFocus();

    bool FontBold() const;
    void setFontBold(bool bold);

    // Column 0 holds the row numbers: from now on it widens, whenever rows
    // come, to fit the largest number in the grid (Rows - 1), and goes back
    // towards `designedTwips`, never below it, when they go. A width the user
    // dragged is only ever widened.
    void setNumberColumnFit(int designedTwips);
    // The whole text of the cell at `viewportPos` when the cell shows only a
    // part of it (cut at its right edge or at the view's, or more than one
    // line); empty when it shows all of it. The grid shows it as a tooltip.
    QString clippedTextAt(QPoint viewportPos) const;
    // Widens or narrows column `col` to its widest text among the rows in
    // view, header included (a double-click on the column's right border in
    // the header). A column with no text in view keeps its width.
    void fitColumnToText(int col);

    // Whole rows selected: `row` to the current row when `extend` (the
    // current row stays the anchor), otherwise `row` alone with the current
    // cell at its first scrollable column. A click on a row number does this.
    void selectWholeRows(int row, bool extend);
    // Every scrollable cell selected, the current cell on the first of them
    // (Ctrl+A). The view does not move.
    void selectAllCells();

    // Where cell (row, col) lies in the viewport, in pixels, as painted and
    // hit by the mouse; none when the cell is out of view or hidden.
    std::optional<QRect> cellRect(int row, int col) const;
    // The cell at a viewport point: x the column, y the row; none off the cells.
    std::optional<QPoint> cellAtViewportPoint(QPoint point) const;

    // The editor a composition begun on the grid goes to (see CompositionStart).
    void setCompositionEditor(QWidget *editor);
    CompositionHandOver &compositionHandOver() const;

Q_SIGNALS:
    void RowColChange();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int &keyAscii);
    void DblClick();
    void HeaderClick(int col);
    void CompositionStart();

protected:
    void currentCellChanged() override;
    void contentsChanged() override;
    void cellTextChanged(int row, int col) override;
    void geometryChanged() override;
    void placementChanged() override;

    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    GridViewLayout viewLayout() const;
    // Scroll bar ranges, page steps and values from the model.
    void updateGeometries();
    void syncScrollBars();
    void applyFontMetrics();
    void navigate(CursorAction action, bool extend);
    void typeCommittedText(const QString &text);
    void extendSelectionTo(QPoint pos);
    void autoScrollStep();
    void fitNumberColumn();

    struct Private;
    std::unique_ptr<Private> d;
};
