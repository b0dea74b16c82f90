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
    QAccessibleInterface *caption() const override { return nullptr; }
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
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The interface of grid cell (row, col), fixed cells included; nullptr
    // outside the grid.
    QAccessibleInterface *gridCell(int row, int col) const;

    // Called by the grid: the current cell moved; the texts or counts
    // changed. They raise the focus and table events a reader follows, and
    // cost nothing while no assistive technology listens.
    static void currentCellMoved(FlexGrid *grid);
    static void contentsChanged(FlexGrid *grid);

private:
    // The selection block in data indexes: first/last row and column.
    struct Block
    {
        int top, bottom, left, right;
    };
    Block selectionBlock() const;
    void dropCells();

    mutable QHash<qint64, QAccessible::Id> m_cells;
    int m_knownRows = -1;
    int m_knownCols = -1;
};

// Creates the accessible interfaces of the grid; installed once at start-up
// with QAccessible::installFactory (installGridAccessibility does that).
QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object);
void installGridAccessibility();
