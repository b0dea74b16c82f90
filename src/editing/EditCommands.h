#pragma once

#include <QObject>

#include <functional>

class ContactList;
class ListHistory;
class QString;
class StatusBarControl;
class TextBox;

// The Edit menu's commands: undo and redo, the clipboard, clearing cells.
// Each acts on the open editor's text when the editor has the focus;
// otherwise on the list's selected block (the current cell when nothing more
// is selected), as one step of the list's history.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands need of the window besides the list and the editor.
    struct Hooks
    {
        // Ends a pending sort-column choice and commits an open edit to its
        // own cell, before the cells change.
        std::function<void()> settle;
        // Ends a pending sort-column choice, so that the cursor moves of an
        // undo or redo do not sort.
        std::function<void()> endColumnChoice;
    };

    EditCommands(ContactList &list, TextBox &editor, ListHistory &history, StatusBarControl &statusBar,
                 Hooks hooks, QObject *parent = nullptr);

    void undo();
    void redo();
    void cut();
    void copy();
    // Tab-separated text from the clipboard, field by field from the current
    // cell on, rows the list lacks appended; one value into a selected block
    // fills the block. Fields past the last column are dropped, and the
    // status bar says how many.
    void paste();
    void clear();

private:
    bool editorHasFocus() const;
    void clearSelectedCells(const QString &text);

    ContactList &m_list;
    TextBox &m_editor;
    ListHistory &m_history;
    StatusBarControl &m_statusBar;
    Hooks m_hooks;
};
