#pragma once

#include "platform/controls/Placement.h"

#include <QLineEdit>

// A single-line text box placed in twips. KeyDown(keyCode, shift) comes for
// every key first; KeyPress(keyAscii) for every typed character after it
// (Enter 13, Tab 9, Esc 27 included, Tab arriving as a key and never moving
// the focus); a handler that sets keyAscii to 0 swallows the character.
// CompositionCancelled() when an input method drops its composition without
// committing anything.
class TextBox : public QLineEdit, public Placement
{
    Q_OBJECT

public:
    TextBox(QWidget *parent, TwipScale scale);

    QString Text() const { return text(); }
    // The whole text, however long: the box has no length limit.
    void setText(const QString &text);
    int SelStart() const { return cursorPosition(); }
    void setSelStart(int position);
    bool Visible() const { return !isHidden(); }
    void ZOrder() { raise(); }
    void SetFocus();
    // The next SetFocus leaves the focus where it is: the box was opened for
    // a composition that the widget holding the focus passes on to it and
    // hands over itself once nothing is being composed, as a focus change
    // in mid-composition makes some input methods commit it to the old
    // widget.
    void deferNextFocus() { m_deferFocus = true; }

Q_SIGNALS:
    void KeyDown(int keyCode, int shift);
    void KeyPress(int &keyAscii);
    void CompositionCancelled();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool m_composing = false;
    bool m_deferFocus = false;
};
