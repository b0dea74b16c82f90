#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

class FlexGrid;
class MainWindowFixture;

// Plays a script of user input on the main window, token by token, separated
// by spaces, each followed by event processing (so queued keystrokes run):
//   "abc      types abc into the focused widget ("" is a space)
//   Enter Tab S-Tab CS-Tab Up Down Left Right Esc Bksp PgDn PgUp Home End F2 Del
//   S-Enter F3 S-F3 C-C C-X C-V C-Z C-Y CS-Z C-F
//             keys pressed on the focused widget (C- Ctrl, S- Shift), so the
//             window's shortcuts apply as they do for a user
//   click(r,c) dbl(r,c)   a mouse click / double-click on cell (r,c), in view
//   press(添加)           a click on the window's button showing that caption
//   clipboard(a\tb\nc)   puts the text on the clipboard (\t Tab, \n line feed)
// Returns the first token it could not play, or an empty string.
QString playKeyScript(FlexGrid &grid, const QString &script);

// One step of a keystroke test: the input to play and the state the window
// must show afterwards.
struct KeyStep
{
    QString keys;                 // a script as playKeyScript takes it
    int row = 0;                  // the grid's current cell
    int col = 0;
    std::optional<QString> editor = {}; // the editor's text while it shows; {} when it is hidden
    QString cells = {};           // "r,c=text;..." cells that must hold
};
using KeySteps = QList<KeyStep>;
Q_DECLARE_METATYPE(KeySteps)

// Plays the steps one after the other and checks after each: the current
// cell, whether the editor shows and its text, the cells named, the status
// bar showing the current cell and the focus on the editor while it shows
// and on the grid otherwise. Stops at the first step whose state is wrong and
// returns what is wrong there, naming the step ("step 2 of 3 (Tab): col 3,
// expected 2"); an empty string when every step held.
QString playKeySteps(MainWindowFixture &fx, const KeySteps &steps);
