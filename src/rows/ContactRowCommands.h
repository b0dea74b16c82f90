#pragma once

#include <QObject>

#include <vector>

class QAction;
class Runtime;
class frmMain;

// Inserting a contact above the current one and deleting every selected
// contact, each one step of the list's history. The 删除 button keeps its
// own command (the cursor row only); these are the spreadsheet's row
// commands beside it. After either, the number column reads 1..n.
class ContactRowCommands : public QObject
{
    Q_OBJECT

public:
    ContactRowCommands(frmMain &form, Runtime &runtime);

    // 插入联系人 (Ctrl+Shift+Insert) and 删除选中的联系人 (Ctrl+Shift+Delete),
    // for the Edit menu and the grid's context menu.
    QAction *insertAction() const { return m_insert; }
    QAction *deleteSelectedAction() const { return m_deleteSelected; }

    // An empty contact above the cursor row (the first row of an empty
    // list); the cursor goes to its first column.
    void insertContact();
    // Every contact that has a selected cell, after asking.
    void deleteSelectedContacts();
    // Those contacts' rows, ascending.
    std::vector<int> selectedRows() const;

private:
    frmMain &m_form;
    Runtime &m_runtime;
    QAction *m_insert = nullptr;
    QAction *m_deleteSelected = nullptr;
};
