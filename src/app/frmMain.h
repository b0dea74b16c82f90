#pragma once

#include "files/ListFile.h"
#include "platform/controls/CommonDialog.h"
#include "platform/controls/Form.h"

#include <QString>

#include <memory>
#include <vector>

class CommandButton;
class ContactTools;
class ContactList;
class ContactRowCommands;
class EditCommands;
class EncodingChoice;
class FileDrop;
class FilterController;
class FindController;
class GridContextMenu;
class PrintCommands;
class ReplaceController;
class FlexGrid;
class ListHistory;
class RecentFiles;
class RecoveryCommands;
class ReopenWithEncoding;
class QAction;
class QMenu;
class SessionEnd;
class StatusBarControl;
class SyncCommands;
class TextBox;
class TransferCommands;

// The main window: the contact grid edited in place, seven command buttons,
// the menus and the status bar. Each subsystem's folder defines its share of
// the members below; what goes beyond the window's design is an object of
// its own that the window owns and wires (the list's history, the Edit
// menu's commands, find, import and export, drops, the session's end).
class frmMain : public Form
{
    Q_OBJECT

public:
    explicit frmMain(Runtime &runtime, QWidget *parent = nullptr);
    ~frmMain() override;

    // The indexes of Command1's seven buttons, left to right.
    enum Command1Index : int {
        AddButton = 0, // 添加: AddGridLine
        DeleteButton,  // 删除: DeleteGridLine
        OpenButton,    // 打开: mnOpen_Click
        SaveButton,    // 保存: mnSave_Click
        CopyButton,    // 复制: CopyLine
        ExitButton,    // 退出: mnExit_Click
        SortButton,    // 排序: PreSort
    };

    // ---- controls, named as the window's design names them (also objectName)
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

    // ---- window-level state shared between the handlers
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

    // ---- src/app: start-up, layout, commands and closing
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Command1_Click(int index);
    void mnNew_Click();
    // What New does once the user has answered about saving: one empty row,
    // no file, a fresh history.
    void StartNewList();
    void mnExit_Click();
    void mnAbout_Click();
    // "是否保存所做的修改？": false when the user cancelled or the save did
    // not complete.
    bool AskToSave();

    // ---- src/rows: row operations, the position snapshot, sorting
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

    // ---- src/editing: the cell editor and the grid's input handlers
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

    // ---- src/files: the file commands and the grid's readers and writers
    void StartupOpen();
    void mnOpen_Click();
    void mnSave_Click();
    void mnSaveAs_Click();
    void ReadTabRows(const QString &path);
    void ReadCsvRows(const QString &path);
    void WriteTabRows(const QString &path);
    void WriteCsvRows(const QString &path);

    // ---- the features the window owns
    // The grid's rows and cursor as the features see them.
    std::unique_ptr<ContactList> contacts;
    // The list's history of changes for Undo and Redo: every change to the
    // cells or the rows is one of its steps, or starts a fresh history.
    ListHistory *history = nullptr;
    // The Edit menu's undo, redo and clipboard commands.
    EditCommands *editCommands = nullptr;
    // Find: its bar in the status bar, its commands at the end of the Edit menu.
    FindController *finder = nullptr;
    // Import and export of vCards and CSV files with a header row.
    TransferCommands *transfers = nullptr;
    // The 工具 menu: duplicates found and merged, phone cells rewritten.
    ContactTools *contactTools = nullptr;
    // What Open and Save keep of the list's file.
    ListFile listFile;
    // A file dropped on the window opens.
    FileDrop *fileDrop = nullptr;
    // The desktop session's end asks as closing does.
    SessionEnd *sessionEnd = nullptr;
    // Unsaved changes kept on disk against a crash, offered at the next
    // start; the lists opened or saved last (文件 → 最近打开的文件).
    RecoveryCommands *recovery = nullptr;
    RecentFiles *recentFiles = nullptr;
    QMenu *recentMenu = nullptr;
    // The encodings the list's files are read in: chosen, remembered from
    // our saves, or detected; 文件 → 以其他编码重新打开.
    std::unique_ptr<EncodingChoice> encodings;
    ReopenWithEncoding *reopenWithEncoding = nullptr;
    // 文件 → 同步...: two-way sync with a CardDAV address book.
    SyncCommands *syncCommands = nullptr;

    // Beyond the designed window: the spreadsheet's row commands (insert,
    // delete the selected contacts) and the grid's context menus.
    ContactRowCommands *contactRows = nullptr;
    GridContextMenu *gridMenu = nullptr;
    PrintCommands *printing = nullptr; // 打印..., 打印预览..., 导出为 PDF...
    FilterController *filter = nullptr; // 筛选..., 显示全部联系人
    ReplaceController *replacer = nullptr; // 替换... in the find bar

protected:
    void showEvent(QShowEvent *event) override;
    // A key no control took, arriving while the window is not the active one
    // (keys typed before it had the focus, a desktop without a window
    // manager): Qt gives it no shortcut, so the menus' shortcuts and the menu
    // bar's mnemonics apply here.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createFeatures();
    // src/files: the recovery store and the recent files, wired to the file commands.
    void createRecovery();
    // Open with the name preset, as a command of its own (refused while
    // another runs): for the recent files and a reopen in another encoding.
    void openAsCommand(const QString &path);
    void connectEvents();
    void connectButton(CommandButton *button);
    void createGridHabits();
    // Lays the window on the screen: the designed size where the available
    // area holds it, otherwise the whole available area.
    void fitWindowToScreen();

    bool m_shown = false; // the window has been shown for the first time
};
