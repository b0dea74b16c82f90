#pragma once

#include <QAccessibleWidget>

#include <QHash>

class FlexGrid;

// The grid as assistive technology sees it: a table whose data cells are the
// scrollable cells, whose column headers are the fixed row's cells and whose
// row headers are the fixed column's numbers. Children are every cell, the
// fixed ones included, row by row (child index row * Cols + col), as Qt's own
// table views list them. Cell interfaces are made when first asked for and
// read the grid live; they are dropped when the counts change.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(FlexGrid *grid);
    ~GridAccessible() override;

    FlexGrid *grid() const;

    // QAccessibleInterface
    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface; rows and columns count the data cells only.
    // The caption: the grid's own name (联系人), as a label of the table.
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int rowCount() const override;
    int columnCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // A reader may select a whole row or column; the grid's selection is one
    // block, so the block becomes that row or column, and unselecting it
    // leaves the current cell alone selected.
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The interface of grid cell (row, col), fixed cells included; nullptr
    // outside the grid.
    QAccessibleInterface *gridCell(int row, int col) const;

    // Called by the grid: the current cell moved; the texts or counts
    // changed. They raise the focus and table events a reader follows, and
    // cost nothing while no assistive technology listens.
    static void currentCellMoved(FlexGrid *grid);
    static void contentsChanged(FlexGrid *grid);
    // The grid took the focus: Qt tells readers of the grid as a whole right
    // after, so the current cell is announced once more when that is done.
    static void focusArrived(FlexGrid *grid);
    // The selection block may differ from the one last seen: readers hear of
    // the change (a selection change of the table, the new cell selected).
    static void selectionMayHaveChanged(FlexGrid *grid);
    // The text of cell (row, col) changed: its name did.
    static void cellTextChanged(FlexGrid *grid, int row, int col);
    // Tells readers that cell (row, col) is where to look, though the
    // keyboard focus is elsewhere (a match of the find bar).
    static void pointAtCell(FlexGrid *grid, int row, int col);
    // The name readers hear for the corner cell above the row numbers.
    static QString cornerName();

private:
    // The selection block in data indexes: first/last row and column.
    struct Block
    {
        int top, bottom, left, right;
    };
    Block selectionBlock() const;
    void selectBlock(int row, int col, int rowSel, int colSel);
    bool collapseSelection(bool lineSelected);
    void dropCells();

    mutable QHash<qint64, QAccessible::Id> m_cells;
    mutable QAccessible::Id m_caption = 0;
    QRect m_lastSelection; // the block last told of: x columns, y rows
    int m_knownRows = -1;
    int m_knownCols = -1;
};

// Creates the accessible interfaces of the grid; installed once at start-up
// with QAccessible::installFactory (installGridAccessibility does that).
QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object);
void installGridAccessibility();
