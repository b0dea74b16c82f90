#include "platform/grid/model/GridModel.h"

#include "platform/grid/model/GridErrors.h"
#include "platform/grid/model/GridSort.h"

#include <algorithm>
#include <utility>

void throwGridError(ProgramError::Code code)
{
    switch (code) {
    case ProgramError::InvalidRowValue:
        throw ProgramError(code, QStringLiteral("Invalid Row value"));
    case ProgramError::InvalidColValue:
        throw ProgramError(code, QStringLiteral("Invalid Col value"));
    case ProgramError::SubscriptOutOfRange:
        throw ProgramError(code, QStringLiteral("Subscript out of range"));
    default:
        throw ProgramError(code, QStringLiteral("Invalid property value"));
    }
}

namespace {

std::pair<int, int> ordered(int a, int b)
{
    return a <= b ? std::pair(a, b) : std::pair(b, a);
}

} // namespace

GridModel::GridModel()
{
    m_cells.setCountStart(m_fixedRows);
    m_cells.resize(2);
    m_colWidths.assign(size_t(m_cols), -1);
}

GridModel::~GridModel() = default;

void GridModel::checkRow(int row) const
{
    if (row < 0 || row >= Rows())
        throwGridError(ProgramError::InvalidRowValue);
}

void GridModel::checkCol(int col) const
{
    if (col < 0 || col >= m_cols)
        throwGridError(ProgramError::InvalidColValue);
}

void GridModel::checkCell(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_cols)
        throwGridError(ProgramError::SubscriptOutOfRange);
}

void GridModel::moveCurrent(int row, int col)
{
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    currentCellChanged();
}

// ---- counts ----------------------------------------------------------------

int GridModel::Rows() const
{
    return m_cells.rowCount();
}

void GridModel::setRows(int rows)
{
    if (rows < 1 || rows < m_fixedRows)
        throwGridError(ProgramError::InvalidPropertyValue);
    const int old = Rows();
    if (rows == old)
        return;
    m_cells.resize(rows);
    if (m_rowHeights.size() > size_t(rows))
        m_rowHeights.resize(size_t(rows));
    if (rows < old) {
        filterRowsDropped();
        fitToCounts();
    } else {
        filterRowsAppended(old);
        geometryChanged();
        contentsChanged();
    }
}

int GridModel::Cols() const
{
    return m_cols;
}

void GridModel::setCols(int cols)
{
    if (cols < 1 || cols < m_fixedCols)
        throwGridError(ProgramError::InvalidPropertyValue);
    if (cols == m_cols)
        return;
    const bool shrinking = cols < m_cols;
    m_cols = cols;
    m_colWidths.resize(size_t(cols), -1);
    if (shrinking) {
        m_cells.truncateBodies(cols - 1);
        fitToCounts();
    } else {
        geometryChanged();
        contentsChanged();
    }
}

int GridModel::FixedRows() const
{
    return m_fixedRows;
}

void GridModel::setFixedRows(int fixedRows)
{
    if (fixedRows < 0 || fixedRows > Rows())
        throwGridError(ProgramError::InvalidPropertyValue);
    if (fixedRows == m_fixedRows)
        return;
    m_fixedRows = fixedRows;
    m_cells.setCountStart(m_fixedRows);
    clampScroll();
    geometryChanged();
    contentsChanged();
}

int GridModel::FixedCols() const
{
    return m_fixedCols;
}

void GridModel::setFixedCols(int fixedCols)
{
    if (fixedCols < 0 || fixedCols > m_cols)
        throwGridError(ProgramError::InvalidPropertyValue);
    if (fixedCols == m_fixedCols)
        return;
    m_fixedCols = fixedCols;
    clampScroll();
    geometryChanged();
    contentsChanged();
}

void GridModel::fitToCounts()
{
    const int lastRow = Rows() - 1;
    const int lastCol = m_cols - 1;
    m_rowSel = std::min(m_rowSel, lastRow);
    m_colSel = std::min(m_colSel, lastCol);
    clampScroll();
    geometryChanged();
    contentsChanged();
    moveCurrent(std::min(m_row, lastRow), std::min(m_col, lastCol));
}

// ---- current cell and selection ---------------------------------------------

int GridModel::Row() const
{
    return m_row;
}

void GridModel::setRow(int row)
{
    checkRow(row);
    if (m_rowSel != row) {
        m_rowSel = row;
        contentsChanged();
    }
    moveCurrent(row, m_col);
}

int GridModel::Col() const
{
    return m_col;
}

void GridModel::setCol(int col)
{
    checkCol(col);
    if (m_colSel != col) {
        m_colSel = col;
        contentsChanged();
    }
    moveCurrent(m_row, col);
}

int GridModel::RowSel() const
{
    return m_rowSel;
}

void GridModel::setRowSel(int rowSel)
{
    checkRow(rowSel);
    if (m_rowSel == rowSel)
        return;
    m_rowSel = rowSel;
    contentsChanged();
}

int GridModel::ColSel() const
{
    return m_colSel;
}

void GridModel::setColSel(int colSel)
{
    checkCol(colSel);
    if (m_colSel == colSel)
        return;
    m_colSel = colSel;
    contentsChanged();
}

void GridModel::setCurrentCell(int row, int col, bool keepSelectionAnchor)
{
    checkRow(row);
    checkCol(col);
    if (!keepSelectionAnchor && (m_rowSel != row || m_colSel != col)) {
        m_rowSel = row;
        m_colSel = col;
        contentsChanged();
    }
    moveCurrent(row, col);
}

// ---- texts -----------------------------------------------------------------

QString GridModel::Text() const
{
    return m_cells.cell(m_row, m_col).toString();
}

void GridModel::setText(const QString &text)
{
    setTextMatrix(m_row, m_col, text);
}

QString GridModel::TextMatrix(int row, int col) const
{
    checkCell(row, col);
    return m_cells.cell(row, col).toString();
}

void GridModel::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    if (m_cells.cell(row, col) == text)
        return;
    m_cells.setCell(row, col, text);
    cellTextChanged(row, col);
    contentsChanged();
}

QStringView GridModel::cellView(int row, int col) const
{
    checkCell(row, col);
    return m_cells.cell(row, col);
}

const PackedRow &GridModel::bodyRow(int row) const
{
    if (row < 0 || row >= Rows())
        throwGridError(ProgramError::SubscriptOutOfRange);
    return m_cells.body(row);
}

std::span<const PackedRow> GridModel::bodyRows(int firstRow) const
{
    if (firstRow < 0)
        throwGridError(ProgramError::SubscriptOutOfRange);
    return m_cells.bodies().subspan(size_t(std::min(firstRow, Rows())));
}

QString GridModel::Clip() const
{
    const auto [firstRow, lastRow] = ordered(m_row, m_rowSel);
    const auto [firstCol, lastCol] = ordered(m_col, m_colSel);

    // Enough for every stored text of the block's rows plus the separators.
    qsizetype size = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        size += m_cells.head(r).size() + m_cells.body(r).textSize() + (lastCol - firstCol) + 1;
    QString clip;
    clip.reserve(size);

    for (int r = firstRow; r <= lastRow; ++r) {
        if (r > firstRow)
            clip.append(u'\r');
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c > firstCol)
                clip.append(u'\t');
            clip.append(m_cells.cell(r, c));
        }
    }
    return clip;
}

void GridModel::setClip(const QString &clip)
{
    const auto [firstRow, lastRow] = ordered(m_row, m_rowSel);
    const auto [firstCol, lastCol] = ordered(m_col, m_colSel);
    const QStringView text(clip);
    qsizetype pos = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        const qsizetype cr = text.indexOf(u'\r', pos);
        const qsizetype end = cr < 0 ? text.size() : cr;
        m_cells.spreadTabbed(r, firstCol, lastCol, text.mid(pos, end - pos));
        if (cr < 0)
            break;
        pos = cr + 1;
    }
    contentsChanged();
}

void GridModel::AddItem(const QString &item)
{
    m_cells.appendRow(QString(), PackedRow());
    try {
        m_cells.spreadTabbed(Rows() - 1, 0, m_cols - 1, item);
    } catch (...) {
        m_cells.resize(Rows() - 1); // no row rather than half of one
        throw;
    }
    filterRowsAppended(Rows() - 1);
    geometryChanged();
    contentsChanged();
}

void GridModel::appendPackedRows(std::vector<PackedRow> &&bodies, int firstNumber)
{
    if (bodies.empty())
        return;
    for (PackedRow &body : bodies) {
        if (body.cellCount() > m_cols - 1)
            body = body.leftCells(m_cols - 1);
    }
    const int oldRows = Rows();
    m_cells.appendNumberedRows(std::move(bodies), firstNumber);
    filterRowsAppended(oldRows);
    geometryChanged();
    contentsChanged();
}

void GridModel::appendFittingPackedRows(std::vector<PackedRow> &&bodies, int firstNumber)
{
    if (bodies.empty())
        return;
#ifndef QT_NO_DEBUG
    for (const PackedRow &body : bodies)
        Q_ASSERT(body.cellCount() <= m_cols - 1);
#endif
    const int oldRows = Rows();
    m_cells.appendNumberedRows(std::move(bodies), firstNumber);
    filterRowsAppended(oldRows);
    geometryChanged();
    contentsChanged();
}

// ---- row operations --------------------------------------------------------

void GridModel::setSort(int sortSetting)
{
    if (sortSetting != 1)
        return;
    auto [firstRow, lastRow] = ordered(m_row, m_rowSel);
    if (m_row == m_rowSel) {
        firstRow = m_fixedRows;
        lastRow = Rows() - 1;
    }
    if (lastRow <= firstRow)
        return;
    const auto [firstKey, lastKey] = ordered(m_col, m_colSel);
    const std::vector<int> order = genericSortOrder(m_cells, firstRow, lastRow, firstKey, lastKey);
    m_cells.permute(firstRow, order);
    filterRowsPermuted(firstRow, order);
    contentsChanged();
}

void GridModel::removeRowKeepingFixedCols(int row)
{
    checkRow(row);
    // As with Rows: the grid keeps its fixed rows and at least one row.
    if (Rows() - 1 < std::max(1, m_fixedRows))
        throwGridError(ProgramError::InvalidPropertyValue);
    if (m_fixedCols == 0)
        m_cells.removeRow(row);
    else
        m_cells.removeBodyKeepingHeads(row, m_fixedCols - 1);
    filterRowsRemoved({row});
    if (m_rowHeights.size() > size_t(Rows()))
        m_rowHeights.resize(size_t(Rows()));
    fitToCounts();
}

void GridModel::appendCopyOfRow(int sourceRow, const QStringList &fixedTexts)
{
    checkRow(sourceRow);
    PackedRow body = m_cells.body(sourceRow);
    QString head = m_cells.head(sourceRow).toString();
    if (m_fixedCols > 0) {
        head = fixedTexts.value(0);
        for (int col = 1; col < m_fixedCols; ++col)
            body = body.withCell(col - 1, fixedTexts.value(col));
    }
    m_cells.appendRow(std::move(head), std::move(body));
    filterRowsAppended(Rows() - 1);
    geometryChanged();
    contentsChanged();
}

// ---- drawing modes ---------------------------------------------------------

int GridModel::HighLight() const
{
    return m_highLight;
}

void GridModel::setHighLight(int highLight)
{
    // 0 draws no selection, 1 draws it always. 2 (drawn only with the focus)
    // is a valid value too, so setting it is no error, but the painter draws
    // it like 0; nothing in the program sets it.
    if (highLight < 0 || highLight > 2)
        throwGridError(ProgramError::InvalidPropertyValue);
    if (highLight == m_highLight)
        return;
    m_highLight = highLight;
    contentsChanged();
}

int GridModel::AllowUserResizing() const
{
    return m_allowUserResizing;
}

void GridModel::setAllowUserResizing(int allow)
{
    if (allow < 0 || allow > 3)
        throwGridError(ProgramError::InvalidPropertyValue);
    m_allowUserResizing = allow;
}
