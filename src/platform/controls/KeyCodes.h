#pragma once

class QKeyEvent;
class QString;

// Key codes as the forms' KeyDown handlers receive them.
namespace KeyCode {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;
constexpr int Escape = 27;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F2 = 113;
constexpr int F3 = 114;
// What KeyDown reports for a key an input method took.
constexpr int InputMethod = 229;
} // namespace KeyCode

// Character codes as the KeyPress handlers receive them (the keys that type a
// control character share the key code's number).
namespace CharCode {
constexpr int Back = KeyCode::Back;
constexpr int Tab = KeyCode::Tab;
constexpr int Return = KeyCode::Return;
constexpr int Escape = KeyCode::Escape;
constexpr int Space = 32;
constexpr int Del = 127;
} // namespace CharCode

// True for a code no cell should hold from typing: C0 controls and DEL.
constexpr bool isControlCharCode(int code)
{
    return (code >= 0 && code < CharCode::Space) || code == CharCode::Del;
}

// Shift state bits of KeyDown.
namespace ShiftState {
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;
} // namespace ShiftState

// The key code of a Qt key event (letters as upper-case ASCII, digits as ASCII,
// F1 = 112 ...), 0 when the key has none.
int keyCodeOf(const QKeyEvent *event);
// Shift | Ctrl | Alt bits of the event's modifiers.
int shiftStateOf(const QKeyEvent *event);
// The character the key types as a code point: 9 for Tab and Shift+Tab, 13 for
// Enter, 27 for Esc, 8 for Backspace, the text's first code point otherwise;
// 0 when the key types nothing (arrows, paging keys, modifiers, F-keys) and
// for Ctrl or Alt with a key, which are commands (Ctrl+Alt, as AltGr arrives
// on some keyboards, still types).
char32_t typedCharOf(const QKeyEvent *event);
// The text of one typed character code (a code point, as KeyPress carries it).
QString textOfCharCode(int code);
