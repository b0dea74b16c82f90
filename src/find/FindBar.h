#pragma once

#include "find/model/GridFind.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;

// The find bar: a slim line edit with a label and a status text, shown at the
// right end of the status bar while a find is open, so the window's layout
// stays as it is. Enter finds the next match, Shift+Enter the previous one,
// Esc closes the bar; every change of the text asks for a find as typed.
// Its scope choice (全部, 当前列, 选定区域) says where find and replace look.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }
    // The scope choice, its items in the order of FindScope::Place.
    QComboBox *scopeBox() const { return m_scope; }
    FindScope::Place scopePlace() const;
    // "未找到" after a find that matched nothing; empty after a match.
    QString status() const;
    void setStatus(const QString &status);
    // Shows the bar and puts the cursor into it with the text selected, so
    // typing replaces the last query.
    void open();

Q_SIGNALS:
    void textEdited(const QString &text);
    void findRequested(FindDirection direction);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QComboBox *m_scope;
    QLabel *m_status;
};
