#pragma once

class frmMain;
class Runtime;
class SyncCommands;

// Gives the window its sync command: 同步... in the File menu before 退出,
// wired to the window's rows, history, file and status bar.
SyncCommands *installSyncCommands(frmMain &form, Runtime &runtime);
