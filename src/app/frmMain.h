#pragma once

#include "platform/controls/CommonDialog.h"
#include "platform/controls/Form.h"
#include "platform/core/PackedRow.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CommandButton;
class FindController;
class TransferCommands;
class FlexGrid;
class PackedRow;
class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class ContactList;
class ListHistory;
class RecentFiles;
class RecoveryCommands;
class StatusBarControl;
class TextBox;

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

    // The indexes of Command1's seven buttons, left to right.
    enum Command1Index : int {
        AddButton = 0,  // 添加: AddGridLine
        DeleteButton,   // 删除: DeleteGridLine
        OpenButton,     // 打开: mnOpen_Click
        SaveButton,     // 保存: mnSave_Click
        CopyButton,     // 复制: CopyLine
        ExitButton,     // 退出: mnExit_Click
        SortButton,     // 排序: PreSort
    };

    // Controls, named as the window's design names them (also objectName).
    FlexGrid *MSFlexGrid1 = nullptr;
    TextBox *Text1 = nullptr;
    std::vector<CommandButton *> Command1; // by Command1Index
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

    // The grid's rows and cursor as the list's features see them, and the
    // list's history of changes for Undo and Redo (every change to the cells
    // or the rows is one of its steps, or starts a fresh history).
    std::unique_ptr<ContactList> contacts;
    ListHistory *history = nullptr;
    // Find: its bar in the status bar and the commands at the end of the Edit menu.
    FindController *finder = nullptr;
    // Import and export of vCards and CSV files with a header row.
    TransferCommands *transfers = nullptr;
    // Unsaved changes kept on disk against a crash, offered at the next
    // start; the lists opened or saved last (文件 → 最近打开的文件).
    RecoveryCommands *recovery = nullptr;
    RecentFiles *recentFiles = nullptr;
    QMenu *recentMenu = nullptr;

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
    // src/files: the recovery store and the recent files, wired to the file commands.
    void createRecovery();

    bool m_shown = false;
    bool m_gridRefilled = false;   // the running Open has replaced the list
    bool m_sessionApproved = false; // the session end was answered: close without asking again
    SessionEndWatch *m_sessionWatch = new SessionEndWatch(m_sessionApproved, this);
};
