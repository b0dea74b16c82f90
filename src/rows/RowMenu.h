#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;

// The row commands of the button row as items of the Edit menu, with keys,
// so that each is reached without a mouse: 添加行 (Ctrl+Insert, Ctrl++),
// 删除行 (Ctrl+Delete, Ctrl+-), 复制行 (Ctrl+D), 排序... (Ctrl+Alt+S, the
// column choice of the 排序 button), and the keyboard twins of a header
// click, 按当前列升序 and 按当前列降序 (Ctrl+Shift+Up, Ctrl+Shift+Down).
// The window runs each command as its button or its header click does.
class RowMenu : public QObject
{
public:
    struct Commands
    {
        std::function<void()> add;
        std::function<void()> remove;
        std::function<void()> copy;
        std::function<void()> chooseSortColumn;
        std::function<void(bool descending)> sortByCurrentColumn;
    };

    RowMenu(QMenu *editMenu, Commands commands, QObject *parent);

    QAction *addRow() const { return m_add; }
    QAction *deleteRow() const { return m_delete; }
    QAction *copyRow() const { return m_copy; }
    QAction *sortChoice() const { return m_sort; }
    QAction *sortAscending() const { return m_ascending; }
    QAction *sortDescending() const { return m_descending; }

private:
    Commands m_commands;
    QAction *m_add;
    QAction *m_delete;
    QAction *m_copy;
    QAction *m_sort;
    QAction *m_ascending;
    QAction *m_descending;
};
