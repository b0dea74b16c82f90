#include "platform/grid/GridAccessible.h"

#include "platform/grid/FlexGrid.h"

#include <QAccessible>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace {

// One cell of the grid as a reader sees it. It stands for a position, not for
// a text: the text is read from the grid whenever it is asked for.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    GridCellAccessible(GridAccessible *table, int row, int col) : m_table(table), m_row(row), m_col(col) {}

    FlexGrid *grid() const { return m_table->grid(); }
    bool isHeader() const { return m_row < grid()->FixedRows() || m_col < grid()->FixedCols(); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Header cells are the table's headers, not cells of it.
        if (type == QAccessible::TableCellInterface && !isHeader())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isValid() const override
    {
        return m_table->isValid() && m_row < grid()->Rows() && m_col < grid()->Cols();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *parent() const override { return m_table; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const QString text = grid()->TextMatrix(m_row, m_col);
        // The corner above the row numbers holds no title of its own.
        if (text.isEmpty() && m_row < grid()->FixedRows() && m_col < grid()->FixedCols())
            return GridAccessible::cornerName();
        return text;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const std::optional<QRect> inView = grid()->cellRect(m_row, m_col);
        if (!inView)
            return {};
        QWidget *viewport = grid()->viewport();
        return QRect(viewport->mapToGlobal(inView->topLeft()), inView->size());
    }

    QAccessible::Role role() const override
    {
        if (m_row < grid()->FixedRows())
            return QAccessible::ColumnHeader;
        if (m_col < grid()->FixedCols())
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        if (!grid()->cellRect(m_row, m_col)) {
            st.invisible = true;
            st.offscreen = true;
        }
        if (!isHeader()) {
            st.focusable = true;
            st.selectable = true;
            st.focused = grid()->hasFocus() && grid()->Row() == m_row && grid()->Col() == m_col;
            st.selected = isSelected();
        }
        return st;
    }

    // QAccessibleTableCellInterface: data indexes, the fixed cells not counted.
    bool isSelected() const override
    {
        const FlexGrid *g = grid();
        return !isHeader() && m_row >= std::min(g->Row(), g->RowSel()) && m_row <= std::max(g->Row(), g->RowSel())
            && m_col >= std::min(g->Col(), g->ColSel()) && m_col <= std::max(g->Col(), g->ColSel());
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return m_col - grid()->FixedCols(); }
    int rowIndex() const override { return m_row - grid()->FixedRows(); }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QList<QAccessibleInterface *> headers;
        for (int r = 0; r < grid()->FixedRows(); ++r)
            headers << m_table->gridCell(r, m_col);
        return headers;
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        QList<QAccessibleInterface *> headers;
        for (int c = 0; c < grid()->FixedCols(); ++c)
            headers << m_table->gridCell(m_row, c);
        return headers;
    }
    QAccessibleInterface *table() const override { return m_table; }

    int row() const { return m_row; }
    int col() const { return m_col; }

private:
    GridAccessible *m_table;
    int m_row;
    int m_col;
};

// The table's caption: a label bearing the grid's name.
class GridCaptionAccessible : public QAccessibleInterface
{
public:
    explicit GridCaptionAccessible(GridAccessible *table) : m_table(table) {}
    bool isValid() const override { return m_table->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *parent() const override { return m_table; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_table->text(QAccessible::Name) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.invisible = true;
        return st;
    }

private:
    GridAccessible *m_table;
};

qint64 cellKey(int row, int col)
{
    return (qint64(row) << 32) | quint32(col);
}

// Ours only when the factory is installed; otherwise Qt's generic one, which
// has nothing to be told.
GridAccessible *gridInterface(FlexGrid *grid)
{
    return dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(grid));
}

} // namespace

GridAccessible::GridAccessible(FlexGrid *grid) : QAccessibleWidget(grid, QAccessible::Table)
{
    m_knownRows = grid->Rows();
    m_knownCols = grid->Cols();
}

GridAccessible::~GridAccessible()
{
    dropCells();
    if (m_caption)
        QAccessible::deleteAccessibleInterface(m_caption);
}

QAccessibleInterface *GridAccessible::caption() const
{
    if (!m_caption)
        m_caption = QAccessible::registerAccessibleInterface(new GridCaptionAccessible(const_cast<GridAccessible *>(this)));
    return QAccessible::accessibleInterface(m_caption);
}

QString GridAccessible::cornerName()
{
    return QStringLiteral("行号");
}

bool GridAccessible::selectRow(int row)
{
    const FlexGrid *g = grid();
    const int r = row + g->FixedRows();
    if (row < 0 || r >= g->Rows() || columnCount() == 0)
        return false;
    selectBlock(r, g->FixedCols(), r, g->Cols() - 1);
    return true;
}

bool GridAccessible::selectColumn(int column)
{
    const FlexGrid *g = grid();
    const int c = column + g->FixedCols();
    if (column < 0 || c >= g->Cols() || rowCount() == 0)
        return false;
    selectBlock(g->FixedRows(), c, g->Rows() - 1, c);
    return true;
}

bool GridAccessible::unselectRow(int row)
{
    return collapseSelection(isRowSelected(row));
}

bool GridAccessible::unselectColumn(int column)
{
    return collapseSelection(isColumnSelected(column));
}

// A row or column the block holds, unselected, leaves the cursor's cell
// alone selected; one it does not hold is no change.
bool GridAccessible::collapseSelection(bool lineSelected)
{
    if (!lineSelected)
        return false;
    grid()->setRowSel(grid()->Row());
    grid()->setColSel(grid()->Col());
    return true;
}

// The cursor on (row, col) and the block from there to (rowSel, colSel).
void GridAccessible::selectBlock(int row, int col, int rowSel, int colSel)
{
    FlexGrid *g = grid();
    g->setRow(row);
    g->setCol(col);
    g->setRowSel(rowSel);
    g->setColSel(colSel);
}

FlexGrid *GridAccessible::grid() const
{
    return static_cast<FlexGrid *>(widget());
}

void *GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int GridAccessible::childCount() const
{
    return grid()->Rows() * grid()->Cols();
}

QAccessibleInterface *GridAccessible::child(int index) const
{
    const int cols = grid()->Cols();
    if (index < 0 || cols == 0 || index >= childCount())
        return nullptr;
    return gridCell(index / cols, index % cols);
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->parent() != this)
        return -1;
    const auto *cell = static_cast<const GridCellAccessible *>(child);
    return cell->row() * grid()->Cols() + cell->col();
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    const QPoint inViewport = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const std::optional<QPoint> cell = grid()->cellAtViewportPoint(inViewport);
    return cell ? gridCell(cell->y(), cell->x()) : nullptr;
}

QAccessibleInterface *GridAccessible::focusChild() const
{
    if (!grid()->hasFocus())
        return nullptr;
    return gridCell(grid()->Row(), grid()->Col());
}

QAccessibleInterface *GridAccessible::gridCell(int row, int col) const
{
    if (row < 0 || col < 0 || row >= grid()->Rows() || col >= grid()->Cols())
        return nullptr;
    const qint64 key = cellKey(row, col);
    const auto found = m_cells.constFind(key);
    if (found != m_cells.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *cell = new GridCellAccessible(const_cast<GridAccessible *>(this), row, col);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *GridAccessible::cellAt(int row, int column) const
{
    return gridCell(row + grid()->FixedRows(), column + grid()->FixedCols());
}

int GridAccessible::rowCount() const
{
    return std::max(0, grid()->Rows() - grid()->FixedRows());
}

int GridAccessible::columnCount() const
{
    return std::max(0, grid()->Cols() - grid()->FixedCols());
}

QString GridAccessible::columnDescription(int column) const
{
    const int col = column + grid()->FixedCols();
    if (grid()->FixedRows() == 0 || col < 0 || col >= grid()->Cols())
        return {};
    return grid()->TextMatrix(0, col);
}

QString GridAccessible::rowDescription(int row) const
{
    const int r = row + grid()->FixedRows();
    if (grid()->FixedCols() == 0 || r < 0 || r >= grid()->Rows())
        return {};
    return grid()->TextMatrix(r, 0);
}

GridAccessible::Block GridAccessible::selectionBlock() const
{
    const FlexGrid *g = grid();
    return {std::min(g->Row(), g->RowSel()) - g->FixedRows(), std::max(g->Row(), g->RowSel()) - g->FixedRows(),
            std::min(g->Col(), g->ColSel()) - g->FixedCols(), std::max(g->Col(), g->ColSel()) - g->FixedCols()};
}

int GridAccessible::selectedCellCount() const
{
    if (rowCount() == 0 || columnCount() == 0)
        return 0;
    const Block b = selectionBlock();
    if (b.top < 0 || b.left < 0)
        return 0;
    return (b.bottom - b.top + 1) * (b.right - b.left + 1);
}

QList<QAccessibleInterface *> GridAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (selectedCellCount() == 0)
        return cells;
    const Block b = selectionBlock();
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left; c <= b.right; ++c)
            cells << cellAt(r, c);
    }
    return cells;
}

QList<int> GridAccessible::selectedRows() const
{
    QList<int> rows;
    const Block b = selectionBlock();
    if (selectedCellCount() == 0 || b.left != 0 || b.right != columnCount() - 1)
        return rows;
    for (int r = b.top; r <= b.bottom; ++r)
        rows << r;
    return rows;
}

QList<int> GridAccessible::selectedColumns() const
{
    QList<int> columns;
    const Block b = selectionBlock();
    if (selectedCellCount() == 0 || b.top != 0 || b.bottom != rowCount() - 1)
        return columns;
    for (int c = b.left; c <= b.right; ++c)
        columns << c;
    return columns;
}

bool GridAccessible::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

bool GridAccessible::isColumnSelected(int column) const
{
    return selectedColumns().contains(column);
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropCells();
}

void GridAccessible::dropCells()
{
    const QList<QAccessible::Id> ids = m_cells.values();
    m_cells.clear();
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

void GridAccessible::currentCellMoved(FlexGrid *grid)
{
    if (!QAccessible::isActive())
        return;
    GridAccessible *table = gridInterface(grid);
    QAccessibleInterface *cell = table ? table->gridCell(grid->Row(), grid->Col()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent selection(cell, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    if (grid->hasFocus()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void GridAccessible::focusArrived(FlexGrid *grid)
{
    if (!QAccessible::isActive())
        return;
    QMetaObject::invokeMethod(
        grid, [guard = QPointer<FlexGrid>(grid)] {
            if (!guard || !guard->hasFocus() || !QAccessible::isActive())
                return;
            GridAccessible *table = gridInterface(guard);
            if (QAccessibleInterface *cell = table ? table->gridCell(guard->Row(), guard->Col()) : nullptr) {
                QAccessibleEvent focus(cell, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        },
        Qt::QueuedConnection);
}

void GridAccessible::selectionMayHaveChanged(FlexGrid *grid)
{
    if (!QAccessible::isActive())
        return;
    GridAccessible *table = gridInterface(grid);
    if (!table)
        return;
    const QRect block(QPoint(std::min(grid->Col(), grid->ColSel()), std::min(grid->Row(), grid->RowSel())),
                      QPoint(std::max(grid->Col(), grid->ColSel()), std::max(grid->Row(), grid->RowSel())));
    if (block == table->m_lastSelection)
        return;
    const bool grew = table->m_lastSelection.isValid() && block.contains(table->m_lastSelection)
        && block != table->m_lastSelection;
    table->m_lastSelection = block;
    QAccessibleEvent within(grid, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
    // Shift+arrow: the cell the block grew to is now selected too.
    if (grew) {
        if (QAccessibleInterface *cell = table->gridCell(grid->Row(), grid->Col())) {
            QAccessibleEvent added(cell, QAccessible::SelectionAdd);
            QAccessible::updateAccessibility(&added);
        }
    }
}

void GridAccessible::cellTextChanged(FlexGrid *grid, int row, int col)
{
    if (!QAccessible::isActive())
        return;
    GridAccessible *table = gridInterface(grid);
    if (!table)
        return;
    // Only cells a reader knows of, or is at: a paste of many rows makes no
    // interface for each of its cells.
    const bool known = table->m_cells.contains(cellKey(row, col)) || (row == grid->Row() && col == grid->Col());
    if (!known)
        return;
    if (QAccessibleInterface *cell = table->gridCell(row, col)) {
        QAccessibleEvent changed(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void GridAccessible::pointAtCell(FlexGrid *grid, int row, int col)
{
    if (!QAccessible::isActive())
        return;
    GridAccessible *table = gridInterface(grid);
    if (QAccessibleInterface *cell = table ? table->gridCell(row, col) : nullptr) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// A change of counts may leave cells that no longer exist: readers are told
// the table was reset. Otherwise some texts changed, somewhere in it.
void GridAccessible::contentsChanged(FlexGrid *grid)
{
    if (!QAccessible::isActive())
        return;
    GridAccessible *table = gridInterface(grid);
    if (!table)
        return;
    const bool reset = table->m_knownRows != grid->Rows() || table->m_knownCols != grid->Cols();
    table->m_knownRows = grid->Rows();
    table->m_knownCols = grid->Cols();
    QAccessibleTableModelChangeEvent event(grid, reset ? QAccessibleTableModelChangeEvent::ModelReset
                                                       : QAccessibleTableModelChangeEvent::DataChanged);
    if (!reset) {
        event.setFirstRow(0);
        event.setLastRow(std::max(0, table->rowCount() - 1));
        event.setFirstColumn(0);
        event.setLastColumn(std::max(0, table->columnCount() - 1));
    }
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(FlexGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new GridAccessible(static_cast<FlexGrid *>(object));
    return nullptr;
}

void installGridAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
