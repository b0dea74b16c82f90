#pragma once

#include <memory>

class QApplication;
class Runtime;
class frmMain;

// The application as Fonaro runs: its names, its icon and Qt's own dialogs
// and buttons in Chinese.
void configureApplication(QApplication &app);

// Creates the main window, runs Form_Load (which ends with the start-up open)
// and shows the window.
std::unique_ptr<frmMain> startMainWindow(Runtime &runtime);
