#pragma once

#include "sync/model/SyncPlan.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QTableWidget;

// The contacts the list and the server disagree on, side by side: the
// list's row, the server's card, and for each a choice (保留本地 /
// 保留服务器 / 两者都保留 for a contact edited on both sides; keep or delete
// for one deleted on one side and edited on the other). Nothing is settled
// without the user: Cancel ends the sync with nothing changed.
class SyncConflictDialog : public QDialog
{
    Q_OBJECT

public:
    SyncConflictDialog(const std::vector<SyncConflict> &conflicts, QWidget *parent = nullptr);

    // The conflicts with the choices made.
    std::vector<SyncConflict> answers() const;

    // The text a side shows: the contact's name, then each column that
    // differs from the other side, "列名: 文本".
    static QString sideText(const ContactCells &side, const ContactCells &other, bool deleted);

private:
    std::vector<SyncConflict> m_conflicts;
    QTableWidget *m_table;
    std::vector<QComboBox *> m_choices;
};
