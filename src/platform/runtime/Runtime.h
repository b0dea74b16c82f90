#pragma once

#include <QString>
#include <QStringList>

class Registry;

// Message box styles and answers, as the forms pass and read them.
namespace MsgBoxStyle {
constexpr int OkOnly = 0;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int SystemModal = 4096;
} // namespace MsgBoxStyle

namespace MsgBoxResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxResult

namespace MousePointerShape {
constexpr int Default = 0;
constexpr int Hourglass = 11;
} // namespace MousePointerShape

// What the file dialog was asked to do and what the user chose.
struct FileDialogRequest
{
    enum Mode { Open, Save };
    Mode mode = Open;
    QString filter;      // "caption|patterns|caption|patterns..."
    QString fileName;    // the name the dialog starts with
    int filterIndex = 1; // 1-based, as the dialog reports it
    QString title;       // the dialog's caption; empty for the platform's own
    QString initialDirectory; // where the dialog starts when fileName is empty
    bool confirmOverwrite = false; // Save: ask before an existing file is replaced,
    QString replaceWithoutAsking;  // except this one (the list's own, saved in place)
};

// The part of the screen a window may cover (the screen less the desktop's
// panels), twips.
struct ScreenArea
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct FileDialogAnswer
{
    QString fileName; // empty when the user cancelled
    int filterIndex = 1;
};

// The services the forms runtime gives the two windows. frmMain and frmAbout
// receive one by reference; QtRuntime realises it on the desktop, tests use
// ScriptedRuntime. Every modal interaction goes through here, so no logic ever
// opens a window of its own.
class Runtime
{
public:
    virtual ~Runtime() = default;

    // Modal message box; an empty title means the application title. A
    // non-empty `detail` is shown on request under the prompt (the file and
    // the system's reason behind a failure). Returns MsgBoxResult values.
    virtual int MsgBox(const QString &prompt, int style = MsgBoxStyle::OkOnly, const QString &title = {},
                       const QString &detail = {}) = 0;

    // Modal question whose answers are the given button captions: returns
    // the index of the one chosen; Esc and the close box answer
    // `escapeButton`. For questions no message box style has words for.
    virtual int Choose(const QString &prompt, const QStringList &buttons, int defaultButton, int escapeButton,
                       const QString &title = {}) = 0;

    // Queues keystrokes ("{up}", "{down}", "{left}", "{right}") for the control
    // that has the focus when they are processed: after the current handler
    // returns, or at DoEvents.
    virtual void SendKeys(const QString &keys) = 0;
    // Processes pending input and events now, on this thread.
    virtual void DoEvents() = 0;

    // Screen size in twips and the twips in one pixel.
    virtual double ScreenWidth() const = 0;
    virtual double ScreenHeight() const = 0;
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    // The screen's available area, twips.
    virtual ScreenArea AvailableArea() const = 0;

    // Application-wide mouse pointer: MousePointerShape values.
    virtual int MousePointer() const = 0;
    virtual void setMousePointer(int shape) = 0;

    // Application title and version.
    virtual QString AppTitle() const;
    virtual int AppMajor() const;
    virtual int AppMinor() const;
    virtual int AppRevision() const;

    // The text after the program's name, as one string.
    virtual QString Command() const = 0;

    // True only for an existing ordinary file.
    virtual bool FileExists(const QString &path) const = 0;

    // Starts a program by path in a normal window with the focus, without
    // waiting. The arguments reach it as they are, through no shell. Returns
    // false when it could not be started.
    virtual bool StartProgram(const QString &path, const QStringList &arguments = {}) = 0;

    // The full path of the executable `name` on the PATH, empty when there is
    // none.
    virtual QString FindProgram(const QString &name) const = 0;
    // The desktop the session runs, as XDG_CURRENT_DESKTOP names it
    // ("KDE", "GNOME", "ubuntu:GNOME", ...); empty when unknown.
    virtual QString CurrentDesktop() const = 0;

    // Shows the Open or Save dialog modally.
    virtual FileDialogAnswer ShowFileDialog(const FileDialogRequest &request) = 0;

    // Read-only registry for the About box.
    virtual const Registry &registry() const = 0;
};
