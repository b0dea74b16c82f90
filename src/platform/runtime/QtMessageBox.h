#pragma once

#include <QList>
#include <QMessageBox>

// How a message box style looks: its buttons in the order the style names
// them (the first is the default unless 256 or 512 picks the second or third),
// the icon, the button Esc and the close box answer with, and whether the box
// stays above every other window of the program (4096).
struct MessageBoxLayout
{
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    bool stayOnTop = false;
};

MessageBoxLayout messageBoxLayout(int style);

// The answer a button gives: OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5,
// Yes 6, No 7; 0 for a button no style has.
int messageBoxAnswer(QMessageBox::StandardButton button);

// Shows a box of that style modally over `parent` and returns the answer.
// A non-empty `detail` goes behind the box's 显示详细信息... button.
int showMessageBox(QWidget *parent, const QString &prompt, int style, const QString &title,
                   const QString &detail = {});

// Shows a question whose buttons carry the given captions (in that order,
// the first on the left as the desktop places accept buttons) and returns
// the index of the one clicked; Esc and the close box answer `escapeButton`.
int showChoiceBox(QWidget *parent, const QString &prompt, const QStringList &buttons, int defaultButton,
                  int escapeButton, const QString &title);
