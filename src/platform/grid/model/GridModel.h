#pragma once

#include "platform/grid/model/RowStore.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The contact grid without a widget: cells, counts, the current cell and the
// selected block, the scroll position, column widths and row heights, and the
// bulk operations (Clip, AddItem, Sort).
//
// Indexes count from 0 and include the fixed rows and columns. Sizes are twips.
// Every setter that is given an impossible index throws ProgramError.
//
// Events: setRow and setCol (and everything that moves the current cell, such
// as shrinking Rows under it or the grid's own navigation) call
// currentCellChanged() synchronously, before they return, and only when the
// current cell really changed. Handlers rely on that nesting.
class GridModel
{
public:
    GridModel();
    virtual ~GridModel();

    GridModel(const GridModel &) = delete;
    GridModel &operator=(const GridModel &) = delete;

    // Counts. Growing Rows appends empty rows; shrinking drops rows at the
    // bottom and moves a current cell (and selection, scroll position) that was
    // on a removed row to the new last row. Both cost O(rows added or removed).
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const;
    void setFixedRows(int fixedRows);
    int FixedCols() const;
    void setFixedCols(int fixedCols);

    // The current cell. Setting Row also sets RowSel (Col sets ColSel), does not
    // scroll, and raises currentCellChanged() before returning when the cell
    // changed. An index outside 0..Rows-1 (0..Cols-1) throws.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    // The other corner of the selected block; no event.
    int RowSel() const;
    void setRowSel(int rowSel);
    int ColSel() const;
    void setColSel(int colSel);

    // First scrollable row and column in view. Setting scrolls; a value below
    // the fixed rows (columns) or past the last row (column) throws; a value
    // past the last full page is clamped to it.
    int TopRow() const;
    void setTopRow(int topRow);
    int LeftCol() const;
    void setLeftCol(int leftCol);

    QString Text() const; // the current cell
    void setText(const QString &text);
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // The selected block (Row..RowSel by Col..ColSel, either order) as text:
    // cells joined by Tab, rows by CR. Setting spreads such text over the block
    // from its top-left cell; text beyond the block is ignored.
    QString Clip() const;
    void setClip(const QString &clip);

    // Appends a row: Tab-separated fields fill columns 0, 1, 2, ...; extra
    // fields are dropped, missing ones leave cells empty.
    void AddItem(const QString &item);

    // Sort = 1 (generic ascending): rows Row..RowSel, or every scrollable row
    // when Row == RowSel, ordered by the key columns Col..ColSel. Text that
    // reads as a number compares by value and before other text; other text in
    // Simplified-Chinese collation (pinyin for Han, case-insensitive Latin).
    // Stable. Whole rows move, fixed columns too. The current cell stays at its
    // grid position. Other values than 1 are accepted and do nothing.
    void setSort(int sortSetting);

    // 0 = never draw the selection highlight, 1 = always.
    int HighLight() const;
    void setHighLight(int highLight);
    // 0 none, 1 columns, 2 rows, 3 both may be dragged by the user.
    int AllowUserResizing() const;
    void setAllowUserResizing(int allow);

    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Height given to rows that were never sized, twips.
    int defaultRowHeight() const;
    void setDefaultRowHeight(int twips);

    // Row operations that move row handles instead of cell texts.
    // Removes the cells of the scrollable columns of `row` and moves those of
    // every later row up by one; the fixed-column cells (the row numbers) stay
    // at their positions and the last row goes. O(rows), no cell text copied.
    void removeRowKeepingFixedCols(int row);
    // Appends a row whose scrollable cells are those of `sourceRow` and whose
    // fixed cells are `fixedTexts` (missing ones empty). O(1) in cell texts.
    void appendCopyOfRow(int sourceRow, const QStringList &fixedTexts);

    // Row handles for undo and redo: whole rows in and out without a copy per
    // cell, and the sort as a permutation that can be applied backwards.
    // Replaces the scrollable cells of `row` (the handle bodyRow returns).
    void setBodyRow(int row, PackedRow body);
    // Many rows at once (a paste of a whole list): the body of each of `rows`
    // (scrollable rows, ascending) is exchanged with the handle at the same
    // index of `bodies`, which afterwards holds the old ones. Throws for an
    // impossible row before anything changed; else nothing can fail.
    void swapBodyRows(std::span<const int> rows, std::span<PackedRow> bodies);
    // The inverse of removeRowKeepingFixedCols with one fixed column: `body`
    // goes in at `row`, the later bodies move down one and the new last row's
    // fixed cell reads `lastFixedText`.
    void insertRowKeepingFixedCols(int row, PackedRow body, const QString &lastFixedText);
    // Several contacts out and in at once, for deleting a selection and for
    // inserting, and for taking either back: `rows` ascending, scrollable
    // rows only. The fixed column's numbers read the positions 1..n
    // afterwards. One pass over the later rows' handles, no cell copied.
    void removeRowsRenumbering(const std::vector<int> &rows);
    void insertRowsRenumbering(std::vector<std::pair<int, PackedRow>> rows);
    // Numbers in the fixed column that are not their row's position (a sort
    // moved them), to be put back by restoreRowNumbers after a renumbering.
    std::vector<std::pair<int, QString>> rowNumbersOffPosition() const;
    void restoreRowNumbers(const std::vector<std::pair<int, QString>> &numbers);
    // Column 0 of every scrollable row reads its position 1..n.
    void renumberRows();
    // True when column 0 of every scrollable row reads its position 1..n,
    // known without reading them (see RowStore::headsCountRows). The three
    // calls above then cost nothing for the numbers.
    bool rowNumbersInOrder() const { return m_cells.headsCountRows(); }

    // The row filter: only `rows` (ascending scrollable rows) are shown; the
    // others have no height, and navigation and scrolling pass over them in
    // O(log n) a step, so a view of a few shown rows among a million costs
    // what an unfiltered one does. Row operations keep the shown set with
    // its contacts: rows that come are shown, rows that go leave it, a sort
    // takes it along. The fixed rows are always shown.
    void setShownRows(std::vector<int> rows);
    void showAllRows();
    bool isRowFiltered() const { return m_rowFilter; }
    bool isRowShown(int row) const;
    // Scrollable rows shown (all of them without a filter).
    int shownRowCount() const;
    // The first shown row at or after `row` (Rows() when none), the last at
    // or before it (FixedRows() - 1 when none).
    int nextShownRow(int row) const;
    int previousShownRow(int row) const;
    // Scrollable rows as the vertical scroll bar counts them: FixedRows() for
    // the first shown row, one more for each next one; rows without a filter.
    int scrollIndexOfRow(int row) const;
    int rowAtScrollIndex(int index) const;

    // Rows firstRow + i take the old rows firstRow + order[i] (whole rows,
    // fixed cells too).
    void permuteRows(int firstRow, const std::vector<int> &order);
    // Sorts rows firstRow..lastRow by columns firstKey..lastKey in the order
    // of Sort = 1, or in its reverse (equal keys still in their old order),
    // and returns the permutation applied (empty when fewer than two rows).
    std::vector<int> sortRows(int firstRow, int lastRow, int firstKey, int lastKey, bool descending);
    // The column whose header shows the order the rows were last sorted in by
    // a header click (-1: none) and that order; drawing only.
    int sortIndicatorCol() const { return m_sortIndicatorCol; }
    bool sortIndicatorDescending() const { return m_sortIndicatorDescending; }
    void setSortIndicator(int col, bool descending);

    // Bulk access for the file formats, without a copy per cell.
    // A view of one cell's text; it stays valid until that row is written,
    // moved or removed. Indexes as TextMatrix.
    QStringView cellView(int row, int col) const;
    // Columns 1..Cols-1 of `row` as cells 0..Cols-2 (cells past the stored
    // ones read empty). Valid as long as cellView's views are.
    const PackedRow &bodyRow(int row) const;
    // bodyRow of every row from `firstRow` to the last, as one run of
    // handles, none copied: a save reads a million rows without touching
    // each row's reference count. Valid until the grid next changes.
    std::span<const PackedRow> bodyRows(int firstRow) const;
    // Appends one row per body in one go: body cell i goes to column i + 1
    // (cells past the last column are dropped) and column 0 reads
    // `firstNumber`, `firstNumber` + 1, ... in decimal. `bodies` is consumed.
    void appendPackedRows(std::vector<PackedRow> &&bodies, int firstNumber);
    // The same for bodies that hold no cell past the last column (a file read
    // with Cols - 1 fields gives no more): no body is looked at, which for a
    // list just read means a cache miss per row saved.
    void appendFittingPackedRows(std::vector<PackedRow> &&bodies, int firstNumber);

    // Every cell text of the grid, and the observer told of each change to
    // them (a recovery journal): see RowStoreObserver.
    const RowStore &cellStore() const { return m_cells; }
    void setCellStoreObserver(RowStoreObserver *observer) { m_cells.setObserver(observer); }

    // The space the view offers, twips, fixed rows and columns included; the
    // scroll limits follow from it. 0 (no view yet) makes the last row and
    // column the limits.
    void setViewportSize(int widthTwips, int heightTwips);
    int viewportWidth() const;
    int viewportHeight() const;
    // The largest TopRow (LeftCol) that still fills the view.
    int maxTopRow() const;
    int maxLeftCol() const;
    // Scrolls the least amount that brings the current cell fully into view.
    void scrollCurrentCellIntoView();
    // Moves the current cell without collapsing the selection (mouse drags,
    // Shift+arrows); raises currentCellChanged() like setRow/setCol.
    void setCurrentCell(int row, int col, bool keepSelectionAnchor);

protected:
    // Hooks for the widget that shows the model.
    virtual void currentCellChanged() {}
    virtual void contentsChanged() {} // cell texts, selection or highlight
    virtual void cellTextChanged(int, int) {} // one cell's text, by setTextMatrix (before contentsChanged)
    virtual void geometryChanged() {} // counts, sizes or scroll position

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const;
    void moveCurrent(int row, int col);
    // After rows or columns went away: brings cursor, selection and scroll
    // position back inside the grid, raising the events that this causes.
    void fitToCounts();
    void clampScroll();
    int scrollableHeight() const;
    int scrollableWidth() const;

    RowStore m_cells;
    int m_cols = 2;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = 1;
    int m_col = 1;
    int m_rowSel = 1;
    int m_colSel = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    int m_highLight = 1;
    int m_allowUserResizing = 0;
    int m_defaultColWidth = 960;
    int m_defaultRowHeight = 240;
    std::vector<int> m_colWidths;  // one per column, -1 = the default width
    std::vector<int> m_rowHeights; // -1 = the default; rows past its end too
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_sortIndicatorCol = -1;
    bool m_sortIndicatorDescending = false;
    bool m_rowFilter = false;
    std::vector<int> m_shownRows; // ascending, while m_rowFilter

    // Keep the shown set with its contacts through row operations.
    void filterRowsAppended(int oldRows);
    void filterRowsDropped();
    void filterRowsRemoved(const std::vector<int> &rows);
    void filterRowsInserted(const std::vector<int> &rows);
    void filterRowsPermuted(int firstRow, const std::vector<int> &order);

};
