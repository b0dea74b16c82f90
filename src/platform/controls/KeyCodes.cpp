#include "platform/controls/KeyCodes.h"

#include <QKeyEvent>

int keyCodeOf(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return KeyCode::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyCode::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyCode::Return;
    case Qt::Key_Shift: return KeyCode::Shift;
    case Qt::Key_Control: return KeyCode::Control;
    case Qt::Key_Alt: return KeyCode::Menu;
    case Qt::Key_Escape: return KeyCode::Escape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return KeyCode::PageUp;
    case Qt::Key_PageDown: return KeyCode::PageDown;
    case Qt::Key_End: return KeyCode::End;
    case Qt::Key_Home: return KeyCode::Home;
    case Qt::Key_Left: return KeyCode::Left;
    case Qt::Key_Up: return KeyCode::Up;
    case Qt::Key_Right: return KeyCode::Right;
    case Qt::Key_Down: return KeyCode::Down;
    case Qt::Key_Insert: return KeyCode::Insert;
    case Qt::Key_Delete: return KeyCode::Delete;
    default: return 0;
    }
}

int shiftStateOf(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    int state = 0;
    if (m & Qt::ShiftModifier)
        state |= ShiftState::Shift;
    if (m & Qt::ControlModifier)
        state |= ShiftState::Ctrl;
    if (m & Qt::AltModifier)
        state |= ShiftState::Alt;
    return state;
}

char32_t typedCharOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return CharCode::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return CharCode::Return;
    case Qt::Key_Escape: return CharCode::Escape;
    case Qt::Key_Backspace: return CharCode::Back;
    case Qt::Key_Delete: return 0; // Delete edits, it types nothing
    default: break;
    }
    // Alt with a key is a menu mnemonic and Ctrl with a key a command (copy,
    // paste, undo ...), neither is typing: Ctrl+C must never put U+0003 into
    // a contact. Ctrl+Alt stays typing, as AltGr arrives that way on some
    // keyboards.
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool alt = m & Qt::AltModifier;
    const bool ctrl = m & Qt::ControlModifier;
    if (alt != ctrl)
        return 0;
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char32_t c = text.toUcs4().value(0);
    // Other control characters and DEL type nothing, nor do the private-use
    // codes of function keys.
    if (isControlCharCode(int(c)) || (c >= 0xF700 && c <= 0xF8FF))
        return 0;
    return c;
}

QString textOfCharCode(int code)
{
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}
