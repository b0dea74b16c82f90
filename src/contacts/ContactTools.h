#pragma once

#include "contacts/PhoneFormatDialog.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class ContactList;
class DuplicatesDialog;
class ListHistory;
class QAction;
class QMenu;
class QMenuBar;
class Runtime;
class StatusBarControl;
class QWidget;
struct MergeStep;

// The 工具 menu: finding and merging duplicate contacts, and writing the
// phone cells in one form. Every change it makes is one step of the list's
// history; nothing is merged but by a click in the duplicates dialog.
class ContactTools : public QObject
{
    Q_OBJECT

public:
    // How the duplicates dialog is shown: unset, modally; tests drive it
    // themselves and return.
    using DuplicatesShow = std::function<void(DuplicatesDialog &dialog)>;
    // Asks for the form and the cells of a rewrite: unset, the dialog asks.
    using PhoneFormatChoice = std::function<std::optional<PhoneFormatRequest>(bool selectionOffered)>;

    // Adds the 工具(&T) menu to `menuBar` before `before` (nullptr: at the
    // end). `settle` ends a pending column choice and commits an open edit
    // before the rows are read.
    ContactTools(QWidget &window, QMenuBar &menuBar, QAction *before, ContactList &list, ListHistory &history,
                 StatusBarControl &statusBar, Runtime &runtime, std::function<void()> settle);

    QMenu *menu() const { return m_menu; }
    QAction *findDuplicatesAction() const { return m_findDuplicates; }
    QAction *formatPhonesAction() const { return m_formatPhones; }

    // 工具 → 查找重复联系人...
    void findDuplicates();
    // 工具 → 规范电话号码格式...
    void formatPhoneNumbers();

    // After an import appended contacts from grid row `firstNewRow` on: the
    // note for the status bar when some of them may repeat contacts that
    // were there ("有 N 个导入的联系人可能与已有联系人重复"), else empty.
    QString importNote(int firstNewRow);

    void setDuplicatesShow(DuplicatesShow show) { m_showDuplicates = std::move(show); }
    void setPhoneFormatChoice(PhoneFormatChoice choice) { m_choosePhoneFormat = std::move(choice); }

private:
    bool merge(const std::vector<MergeStep> &steps);
    void reportOutOfMemory();

    QWidget &m_window;
    ContactList &m_list;
    ListHistory &m_history;
    StatusBarControl &m_statusBar;
    Runtime &m_runtime;
    std::function<void()> m_settle;
    QMenu *m_menu = nullptr;
    QAction *m_findDuplicates = nullptr;
    QAction *m_formatPhones = nullptr;
    DuplicatesShow m_showDuplicates;
    PhoneFormatChoice m_choosePhoneFormat;
    // Groups the user said are not duplicates, until the list is another.
    QSet<QByteArray> m_notDuplicates;
};
