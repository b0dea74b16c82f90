#pragma once

#include <QObject>
#include <QString>

class FindController;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class Runtime;
class frmMain;

// Replace (编辑 → 替换..., Ctrl+H): the find bar grows a replacement field,
// 替换 and 全部替换; where to replace is the bar's scope choice (全部, 当前列,
// 选定区域), the same that keeps find to its place.
// A replace matches the text itself as find compares it (case and width do
// not matter) but never by pinyin: `lu` finds 路 and leaves it as it is.
// 替换 replaces the matches in the current cell when it holds one and finds
// the next; 全部替换 replaces in every cell of the chosen place as one step of
// the history and says how many cells changed. Rows a filter hides are left
// alone.
class ReplaceController : public QObject
{
    Q_OBJECT

public:
    ReplaceController(frmMain &form, FindController &finder, Runtime &runtime);

    QAction *replaceAction() const { return m_replace; }
    QWidget *panel() const { return m_panel; }
    QLineEdit *replacementEdit() const { return m_replacement; }
    // The find bar's scope choice, which governs replace too.
    QComboBox *scopeBox() const;

    // Opens the find bar with the replacement field.
    void openReplace();
    void replaceCurrent();
    // Returns how many cells changed.
    int replaceAll();

private:
    QString query() const;
    QString replacement() const;
    void showResult(const QString &text);

    frmMain &m_form;
    FindController &m_finder;
    Runtime &m_runtime;
    QAction *m_replace = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_replacement = nullptr;
};
