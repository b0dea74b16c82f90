#include "platform/controls/TextBox.h"

#include "platform/controls/KeyCodes.h"
#include "platform/controls/LineEditAccessible.h"

#include <QKeyEvent>
#include <QPointer>

#include <limits>

TextBox::TextBox(QWidget *parent, TwipScale scale)
    : QLineEdit(parent), Placement(this, scale)
{
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    // A line edit cuts its text to maxLength (32767 unless told): an editor
    // must never shorten the cell it was given.
    setMaxLength(std::numeric_limits<int>::max());
    useClampedTextAccessibility(this);
}

void TextBox::setText(const QString &text)
{
    if (maxLength() != std::numeric_limits<int>::max())
        setMaxLength(std::numeric_limits<int>::max());
    QLineEdit::setText(text);
}

void TextBox::setSelStart(int position)
{
    deselect();
    setCursorPosition(position);
}

void TextBox::SetFocus()
{
    if (m_deferFocus) {
        m_deferFocus = false;
        return;
    }
    setFocus(Qt::OtherFocusReason);
}

bool TextBox::event(QEvent *event)
{
    // Deleting a word is the box's own editing, not a window command of the
    // same key (Ctrl+Delete deletes a row on the grid).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::DeleteEndOfWord) || key->matches(QKeySequence::DeleteStartOfWord)) {
            key->accept();
            return true;
        }
    }
    // Tab and Shift+Tab are keys of the editor, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

bool TextBox::focusNextPrevChild(bool)
{
    return false;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    QPointer<TextBox> self(this);
    Q_EMIT KeyDown(keyCodeOf(event), shiftStateOf(event));
    if (!self)
        return;
    const char32_t typed = typedCharOf(event);
    if (typed == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int keyAscii = int(typed);
    Q_EMIT KeyPress(keyAscii);
    if (!self || keyAscii == 0) {
        event->accept();
        return;
    }
    if (keyAscii == int(typed)) {
        if (typed == CharCode::Tab || typed == CharCode::Return || typed == CharCode::Escape)
            event->accept(); // nothing for a line edit to do with them
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    // The handler replaced the character: type that one instead.
    insert(textOfCharCode(keyAscii));
    event->accept();
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Committed text counts as typed characters, each raising KeyPress.
    const QString commit = event->commitString();
    const bool wasComposing = m_composing;
    m_composing = !event->preeditString().isEmpty();
    if (commit.isEmpty()) {
        QPointer<TextBox> self(this);
        QLineEdit::inputMethodEvent(event);
        if (self && wasComposing && !m_composing)
            Q_EMIT CompositionCancelled();
        return;
    }
    QString accepted;
    QPointer<TextBox> self(this);
    for (char32_t c : commit.toUcs4()) {
        int keyAscii = int(c);
        Q_EMIT KeyPress(keyAscii);
        if (!self)
            return;
        if (keyAscii != 0 && !isControlCharCode(keyAscii))
            accepted += textOfCharCode(keyAscii);
    }
    QInputMethodEvent rewritten(event->preeditString(), event->attributes());
    rewritten.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&rewritten);
}
