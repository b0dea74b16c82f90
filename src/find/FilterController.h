#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class FindBar;
class QAction;
class QToolButton;
class Runtime;
class frmMain;

// What to filter by.
struct FilterChoice
{
    enum Kind { Text, Category };
    Kind kind = Text;
    QString value;
};

// 编辑 → 筛选... shows only the contacts that hold a text (matched as find
// matches it) or whose 分类项 names a category the list uses; 显示全部联系人
// shows all again. The status bar says "显示 N / M 个联系人" meanwhile. The
// grid's own commands then act on the shown rows only (the selection, copy,
// clearing, deleting the selected contacts); a sort orders the whole list and
// the shown ones with it; save and export still write every contact. The
// number column keeps each shown contact's place in the whole list.
//
// The filter matches whole contacts: the find bar's scope choice (当前列,
// 选定区域) does not narrow it, since a filter that kept to a column would
// hide the contacts it is asked about whenever the cursor stood elsewhere,
// and one that kept to a selection would empty itself as it hid the rows.
class FilterController : public QObject
{
    Q_OBJECT

public:
    FilterController(frmMain &form, Runtime &runtime);

    QAction *filterAction() const { return m_filter; }
    QAction *showAllAction() const { return m_showAll; }

    // Asks what to filter by (chooseFilter, or the dialog) and filters.
    void chooseAndFilter();
    // False, with the list as it was, when no contact matches.
    bool filterBy(const FilterChoice &choice);
    void showAll();

    // Puts a 筛选 toggle into the find bar: pressed, it shows the contacts
    // holding the bar's text; released, all of them.
    void attachToFindBar(FindBar &bar);
    QToolButton *findBarToggle() const { return m_toggle; }

    // "显示 N / M 个联系人" while filtered, empty otherwise.
    QString statusText() const;

    // The text the find bar holds, offered first.
    std::function<QString()> findText;
    // Answers the choice instead of the dialog: `categories` are those the
    // list uses; false cancels.
    std::function<bool(FilterChoice &choice, const QStringList &categories)> chooseFilter;

private:
    frmMain &m_form;
    Runtime &m_runtime;
    QAction *m_filter = nullptr;
    QAction *m_showAll = nullptr;
    QToolButton *m_toggle = nullptr;
};
