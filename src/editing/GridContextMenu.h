#pragma once

#include <QObject>
#include <QPoint>

class ContactRowCommands;
class QAction;
class QMenu;
class Runtime;
class frmMain;

// The grid's context menus. On a contact cell: 剪切, 复制, 粘贴, 删除内容 (the
// Edit menu's own commands), 插入联系人, 删除联系人 (every selected contact)
// and 复制联系人 (as the 复制 button). On a column's header: 升序, 降序 (all
// contacts by that column, as a header click) and 调整列宽 (the column fitted
// to its widest text in view). A right click outside the selection first
// makes the cell under the mouse current, as a left click would; inside it
// the selection stays, so the menu acts on it.
class GridContextMenu : public QObject
{
    Q_OBJECT

public:
    GridContextMenu(frmMain &form, Runtime &runtime, ContactRowCommands &rows);

    // Shows the menu for the viewport point `pos`; returns the menu shown,
    // none off the cells. It does not wait for a choice.
    QMenu *popUpAt(QPoint pos);

    QMenu *cellMenu() const { return m_cellMenu; }
    QMenu *headerMenu() const { return m_headerMenu; }
    // The column the header menu acts on.
    int headerColumn() const { return m_headerColumn; }

private:
    void sortByHeaderColumn(bool descending);
    void fitHeaderColumn();

    frmMain &m_form;
    Runtime &m_runtime;
    QMenu *m_cellMenu = nullptr;
    QMenu *m_headerMenu = nullptr;
    int m_headerColumn = -1;
};
