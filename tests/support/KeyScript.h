#pragma once

#include <QString>

class FlexGrid;

// Plays a script of user input on the main window, token by token, separated
// by spaces, each followed by event processing (so queued keystrokes run):
//   "abc      types abc into the focused widget ("" is a space)
//   Enter Tab S-Tab CS-Tab Up Down Left Right Esc Bksp PgDn PgUp Home End
//   click(r,c) dbl(r,c)   a mouse click / double-click on cell (r,c)
// Returns the first token it could not play, or an empty string.
QString playKeyScript(FlexGrid &grid, const QString &script);
