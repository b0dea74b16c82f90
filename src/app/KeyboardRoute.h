#pragma once

class frmMain;
class Runtime;

// Gives every command of the window a way from the keyboard: the row
// commands of the buttons, and the header click's sort, as items of the Edit
// menu with keys (RowMenu), and F6 / Shift+F6 between the panes of the
// window (PaneCycle): the grid (or the open editor), the button row, and the
// find bar while it shows. Made once, after the window's controls.
void addKeyboardRoute(frmMain &window, Runtime &runtime);
