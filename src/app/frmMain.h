#pragma once

#include "platform/controls/CommonDialog.h"
#include "platform/controls/Form.h"
#include "platform/core/PackedRow.h"

#include <QString>

#include <functional>
#include <vector>

class CommandButton;
class ContactRowCommands;
class FilterController;
class GridContextMenu;
class PrintCommands;
class FindBar;
class FindSession;
class FlexGrid;
class PackedRow;
struct HeaderTable;
class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QUndoStack;
class StatusBarControl;
class TextBox;
enum class FindDirection;

// Clears the session-end approval at the first key or mouse press after it:
// the session went on, so the next close asks again.
class SessionEndWatch : public QObject
{
public:
    SessionEndWatch(bool &approved, QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool &m_approved;
};

// The main window: the contact grid edited in place, seven command buttons,
// the File and Help menus and the status bar. Each subsystem's folder defines
// its share of the members below.
class frmMain : public Form
{
    Q_OBJECT

public:
    explicit frmMain(Runtime &runtime, QWidget *parent = nullptr);
    ~frmMain() override;

    // Controls, named as the window's design names them (also objectName).
    FlexGrid *MSFlexGrid1 = nullptr;
    TextBox *Text1 = nullptr;
    std::vector<CommandButton *> Command1;
    StatusBarControl *StatusBar = nullptr;
    CommonDialog dlg1;

    QMenu *mnFile = nullptr;
    QAction *mnNew = nullptr;
    QAction *mnOpen = nullptr;
    QAction *mnSave = nullptr;
    QAction *mnSaveAs = nullptr;
    QAction *mnImport = nullptr;
    QAction *mnExport = nullptr;
    QAction *mnExit = nullptr;
    QMenu *mnEdit = nullptr;
    QAction *mnUndo = nullptr;
    QAction *mnRedo = nullptr;
    QAction *mnCut = nullptr;
    QAction *mnCopy = nullptr;
    QAction *mnPaste = nullptr;
    QAction *mnClear = nullptr;
    QMenu *mnHelp = nullptr;
    QAction *mnAbout = nullptr;

    // The list's history of changes for Undo and Redo; its clean state is the
    // list as last opened, created or saved. Its steps address rows by
    // position: every change to the cells or the rows is one of its steps, or
    // starts a fresh history (ResetHistory), or an undo would write old rows
    // over newer ones.
    QUndoStack *UndoStack = nullptr;

    // Window-level state shared between the handlers.
    bool ShiftDown = false;     // the last key-down had Shift alone: Tab goes left
    int EditRow = 0;            // the cell a commit of the editor writes to
    int EditCol = 0;
    int StatusRow = 0;          // the one-slot position snapshot
    int StatusCol = 0;
    int StatusTopRow = 0;
    int StatusLeftCol = 0;
    int SortPending = 0;        // 1 while the next cell change picks the sort column
    QString SavedCaption;       // the title to restore when the column choice ends
    QString OpenFileName;       // read by the next Open without asking; empty = ask
    bool SaveCancelled = false; // the last Save ended without a completed write
    bool EditFromComposition = false; // the editor opened empty for an input method's composition
    // The file the list in the grid was last read from in full or written to;
    // the Save dialog starts there. Empty before any file and after a read
    // that stopped partway.
    QString listFileName;

    // src/app: start-up, layout, commands and closing.
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Command1_Click(int index);
    void mnNew_Click();
    void mnExit_Click();
    void mnAbout_Click();
    bool AskToSave();
    // The close question when the desktop session ends: true when the session
    // may end, false when the user cancelled or the save did not complete.
    // Without interaction nothing is asked and the session may end.
    bool querySessionEnd(bool allowsInteraction);
    // Lays the window on the screen: the designed size where the available
    // area holds it, otherwise the whole available area.
    void fitWindowToScreen();
    // True once the window has been shown for the first time.
    bool hasBeenShown() const { return m_shown; }

    // src/rows: row operations, the position snapshot, sorting.
    void Error1();
    void AddGridLine();
    void CopyLine();
    void DeleteGridLine();
    void GridStatusSave();
    void GridStatusRestore();
    void UnSelect();
    void PreSort();
    void Sort();
    // A click on a contact column's header: all contacts by that column,
    // ascending, or descending when that header shows ascending already.
    void MSFlexGrid1_HeaderClick(int col);
    // Sorts rows firstRow..lastRow by columns firstKey..lastKey as one step
    // of the history; the header of a single key column over all contacts
    // shows the order.
    void SortRowsUndoable(int firstRow, int lastRow, int firstKey, int lastKey, bool descending,
                          const QString &text);
    // Before rows move or go: ends a pending sort-column choice and commits an
    // open edit to its own cell, so nothing lands in another contact.
    void SettleBeforeRowsMove();

    // src/editing: the cell editor and the grid's input handlers.
    void ShowTextBox();
    void Text1_KeyDown(int keyCode, int shift);
    void Text1_KeyPress(int &keyAscii);
    void MSFlexGrid1_KeyDown(int keyCode, int shift);
    void MSFlexGrid1_KeyPress(int &keyAscii);
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_RowColChange();
    void StepColumnForTab();
    // The position display: "行r/n 列c/m".
    void ShowPosition();
    void MSFlexGrid1_CompositionStart();
    void Text1_CompositionCancelled();

    // src/editing: clipboard, undo and redo. Each of the Edit menu's
    // commands acts on the open editor's text when the editor has the focus.
    void mnUndo_Click();
    void mnRedo_Click();
    void mnCut_Click();
    void mnCopy_Click();
    void mnPaste_Click();
    void mnClear_Click();
    // Writes a committed edit into its cell as one step of the history.
    void CommitCellText(int row, int col, const QString &text);
    // Appends `rows` at the end of the list as ONE step that Undo takes back
    // whole. Each row holds contact cells, column 1 first (cells past the last
    // column are dropped); the rows are numbered on from the last one, and the
    // cursor goes to column 1 of the first new row. `text` names the step
    // ("导入"). For commands that bring contacts in from elsewhere.
    void appendRowsUndoable(std::vector<PackedRow> rows, const QString &text);
    // Starts a fresh history: a new list, or one read from a file.
    void ResetHistory();
    // True when the list differs from the one last opened, created or saved.
    bool ListModified() const;

    // src/editing: find. mnFind (Ctrl+F) opens the find bar; F3 and Shift+F3
    // find the next and the previous match of its text from the current cell.
    QAction *mnFind = nullptr;
    QAction *mnFindNext = nullptr;
    QAction *mnFindPrevious = nullptr;
    FindBar *findBar = nullptr;
    FindSession *findSession = nullptr;
    void mnFind_Click();
    void FindNext();
    void FindPrevious();
    void CloseFind();

    // src/files: the file commands and the grid's readers and writers.
    void StartupOpen();
    void mnOpen_Click();
    void mnSave_Click();
    void mnSaveAs_Click();
    void ReadTabRows(const QString &path);
    void ReadCsvRows(const QString &path);
    void WriteTabRows(const QString &path);
    void WriteCsvRows(const QString &path);
    // Opens a file dropped on the window, as Open does with that name preset.
    void openDroppedFile(const QString &path);
    // Cells a TAB file would not give back as they are (Tab, CR, or a
    // leading LF in the first column after the first record).
    int tabUnsafeCellCount() const;

    // src/files: import and export of vCards and CSV files with a header row.
    void mnImport_Click();
    void mnExport_Click();
    // Appends imported contacts (21 cells each) after the last row as one
    // step of the history, the cursor on the first of them.
    void AppendImportedRows(std::vector<PackedRow> rows);
    // Asks how the columns of a CSV file with a header row are imported:
    // `mapping` holds one HeaderTarget or field per file column, as guessed,
    // and is changed in place; false cancels the import. Unset, the mapping
    // dialog asks; tests answer it themselves.
    std::function<bool(const HeaderTable &table, std::vector<int> &mapping)> chooseHeaderMapping;
    QString ImportFileName; // the name the Import dialog starts with: the last one imported
    QString ExportFileName; // the name the Export dialog starts with: the last one exported

    // Beyond the designed window: the spreadsheet's row commands (insert,
    // delete the selected contacts) and the grid's context menus.
    ContactRowCommands *contactRows = nullptr;
    GridContextMenu *gridMenu = nullptr;
    PrintCommands *printing = nullptr; // 打印..., 打印预览..., 导出为 PDF...
    FilterController *filter = nullptr; // 筛选..., 显示全部联系人

protected:
    void showEvent(QShowEvent *event) override;
    // A key no control took, arriving while the window is not the active one
    // (keys typed before it had the focus, a desktop without a window
    // manager): Qt gives it no shortcut, so the menus' shortcuts and the menu
    // bar's mnemonics apply here.
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void createMenus();
    void connectEvents();
    void connectButton(CommandButton *button);
    void createFind();
    void createGridHabits();
    void StartFind(FindDirection direction, bool includeCurrent);
    void ShowFound(int row, int col);

    bool m_shown = false;
    bool m_gridRefilled = false;   // the running Open has replaced the list
    bool m_sessionApproved = false; // the session end was answered: close without asking again
    SessionEndWatch *m_sessionWatch = new SessionEndWatch(m_sessionApproved, this);
};
