#pragma once

#include "ScriptedRuntime.h"
#include "app/frmMain.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class FlexGrid;
class TextBox;
class StatusBarControl;

// One main window on a ScriptedRuntime, started as the program starts it
// (Form_Load with the Open dialog cancelled, then shown and activated), with
// helpers to put contacts into the grid and read the window back.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // A new window; `commandLine` is what the program was started with. Its
    // CSV imports take the guessed column mapping without asking.
    // `prepare`, when given, sets the runtime up before the window loads
    // (answers to what the start-up asks).
    void start(const QString &commandLine = {}, const std::function<void(ScriptedRuntime &)> &prepare = {});
    // Where the tests of the file commands begin: a new empty folder for the
    // test's files (folder(), kept until the next call), then a new window
    // (start()) holding `contacts` (setContacts). False when the folder
    // cannot be made.
    bool startInNewFolder(const QList<QStringList> &contacts);
    // The same on the two contacts 张伟 and 李娜, the cursor on (2,2).
    bool startOnTwoContacts();
    const QTemporaryDir &folder() const { return *m_folder; }
    QString filePath(const QString &name) const;
    // Replaces the contacts by `rows`, each a list of contact cells (columns
    // 1..), numbered 1..n; the cursor goes to (1,1) and the records of
    // message boxes and dialogs are cleared.
    void setContacts(const QList<QStringList> &rows);
    // The contact cells of row r (columns 1..21), trailing empty cells dropped.
    QStringList contact(int row) const;
    QStringList numbers() const; // column 0 of rows 1..Rows-1
    // Processes pending events (queued keystrokes included).
    void settle();

    ScriptedRuntime &runtime() { return *m_runtime; }
    frmMain &form() { return *m_form; }
    FlexGrid &grid();
    TextBox &editor();
    QString statusText();

private:
    std::unique_ptr<ScriptedRuntime> m_runtime;
    std::unique_ptr<frmMain> m_form;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The texts of column `col` in the contact rows 1..Rows-1.
QStringList columnTexts(FlexGrid &grid, int col);
// Every row of the grid, the header and the numbers included, its cells
// joined by '|': the whole list, to compare before and after.
QStringList gridTexts(FlexGrid &grid);
