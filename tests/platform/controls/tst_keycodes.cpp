#include "platform/controls/KeyCodes.h"

#include <QKeyEvent>
#include <QTest>

// What the controls' KeyDown and KeyPress handlers receive for a Qt key event.
class tst_KeyCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyCode_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("keyCode");
        QTest::newRow("letter as upper case") << int(Qt::Key_A) << 65;
        QTest::newRow("last letter") << int(Qt::Key_Z) << 90;
        QTest::newRow("digit") << int(Qt::Key_7) << 55;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112;
        QTest::newRow("F12") << int(Qt::Key_F12) << 123;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 9;
        QTest::newRow("Shift+Tab is Tab") << int(Qt::Key_Backtab) << 9;
        QTest::newRow("Return") << int(Qt::Key_Return) << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 13;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << 16;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << 17;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << 18;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 27;
        QTest::newRow("space") << int(Qt::Key_Space) << 32;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 33;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 34;
        QTest::newRow("End") << int(Qt::Key_End) << 35;
        QTest::newRow("Home") << int(Qt::Key_Home) << 36;
        QTest::newRow("Left") << int(Qt::Key_Left) << 37;
        QTest::newRow("Up") << int(Qt::Key_Up) << 38;
        QTest::newRow("Right") << int(Qt::Key_Right) << 39;
        QTest::newRow("Down") << int(Qt::Key_Down) << 40;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 45;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 46;
        QTest::newRow("a key without a code") << int(Qt::Key_Comma) << 0;
    }

    void keyCode()
    {
        QFETCH(int, key);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QTEST(keyCodeOf(&event), "keyCode");
    }

    void shiftState_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("shift");
        QTest::newRow("none") << Qt::KeyboardModifiers() << 0;
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
        QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier) << 3;
        QTest::newRow("all three") << (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << 7;
        QTest::newRow("keypad and Meta count for nothing") << (Qt::KeypadModifier | Qt::MetaModifier) << 0;
    }

    void shiftState()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_A, modifiers);
        QTEST(shiftStateOf(&event), "shift");
    }

    void typedChar_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("typed");
        const Qt::KeyboardModifiers none;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << 97u;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << 9u;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "" << 9u;
        QTest::newRow("Enter without text") << int(Qt::Key_Return) << none << "" << 13u;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << none << "\r" << 13u;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "" << 27u;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "" << 8u;
        QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << none << "\x7f" << 0u;
        QTest::newRow("Ctrl+C is a command: types nothing")
            << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x03" << 0u;
        QTest::newRow("Ctrl+Shift+V types nothing")
            << int(Qt::Key_V) << (Qt::ControlModifier | Qt::ShiftModifier) << "\x16" << 0u;
        QTest::newRow("Ctrl+1 types nothing") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier) << "1" << 0u;
        QTest::newRow("Ctrl+Alt with a control character types nothing")
            << int(Qt::Key_A) << (Qt::ControlModifier | Qt::AltModifier) << "\x01" << 0u;
        QTest::newRow("Ctrl+Backspace is Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x7f" << 8u;
        QTest::newRow("Alt+F is a mnemonic") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier) << "f" << 0u;
        QTest::newRow("Ctrl+Alt is AltGr: types") << int(Qt::Key_At) << (Qt::ControlModifier | Qt::AltModifier)
                                                  << "@" << 64u;
        QTest::newRow("DEL character") << int(Qt::Key_unknown) << none << "\x7f" << 0u;
        QTest::newRow("function key's private-use text")
            << int(Qt::Key_F5) << none << QString(QChar(0xF708)) << 0u;
        QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << 0u;
        QTest::newRow("Chinese character") << int(Qt::Key_unknown) << none << "张" << 0x5F20u;
        QTest::newRow("beyond the BMP: one character") << int(Qt::Key_unknown) << none << "😀" << 0x1F600u;
    }

    void typedChar()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QTEST(uint(typedCharOf(&event)), "typed");
    }

    void textOfCharCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << 65 << "A";
        QTest::newRow("Tab") << 9 << "\t";
        QTest::newRow("Chinese") << 0x4E2D << "中";
        QTest::newRow("beyond the BMP: a surrogate pair") << 0x1F600 << "😀";
    }

    void textOfCharCode()
    {
        QFETCH(int, code);
        QTEST(::textOfCharCode(code), "text");
    }
};

// With an application, as in the program: a key event made without one creates
// a keyboard device that nothing ever deletes.
QTEST_MAIN(tst_KeyCodes)
#include "tst_keycodes.moc"
