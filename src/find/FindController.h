#pragma once

#include "find/model/GridFind.h"

#include <QObject>

#include <functional>

class FindBar;
class FindSession;
class FlexGrid;
class QAction;
class QWidget;
class Runtime;
class StatusBarControl;

// Find in the window: the find bar at the right end of the status bar, the
// find commands (Ctrl+F opens the bar; F3 and Shift+F3 find the next and the
// previous match of its text from the current cell) and moving the cursor to
// what was found. The commands are window shortcuts, so they work wherever
// the focus is in the window.
//
// The bar's scope choice keeps find (and replace, which asks scope()) to the
// current column or to the selection. The selection is the block selected
// when the bar opened or, later, the last block of several cells selected
// while it was open: moving to a match leaves only that cell selected, and
// the next find still keeps to the block.
class FindController : public QObject
{
    Q_OBJECT

public:
    // What find needs of the window besides the grid.
    struct Hooks
    {
        // Writes an open edit into its cell, so the find sees the cell as the
        // user left it.
        std::function<void()> commitOpenEdit;
        // Ends a pending sort-column choice: a find never picks the column.
        std::function<void()> endColumnChoice;
    };

    FindController(QWidget &window, FlexGrid &grid, StatusBarControl &statusBar, Runtime &runtime, Hooks hooks);

    QAction *findAction() const { return m_find; }
    QAction *findNextAction() const { return m_findNext; }
    QAction *findPreviousAction() const { return m_findPrevious; }
    FindBar &bar() const { return *m_bar; }

    // Where find and replace look now, as the bar's choice says; takes a
    // newly selected block first.
    FindScope scope();

    void openFind();
    void findNext();
    void findPrevious();
    // Closes the bar, ends a running find and gives the grid the focus.
    void closeFind();

private:
    QAction *addCommand(const QString &name, const QString &caption, const QKeySequence &shortcut,
                        void (FindController::*handler)());
    void startFind(FindDirection direction, bool includeCurrent);
    void showFound(int row, int col);
    // Remembers the grid's selection as the block to keep to when it spans
    // several cells, or when no block is remembered yet.
    void takeSelection();

    QWidget &m_window;
    FlexGrid &m_grid;
    Runtime &m_runtime;
    Hooks m_hooks;
    FindBar *m_bar;
    FindSession *m_session;
    QAction *m_find;
    QAction *m_findNext;
    QAction *m_findPrevious;
    FindScope::Block m_block; // 选定区域; empty while the bar is closed
};
