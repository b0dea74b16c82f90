#pragma once

#include "platform/runtime/QtRuntime.h"
#include "platform/registry/Registry.h"

#include <QList>
#include <QRect>
#include <QMap>
#include <QSet>
#include <QStringList>

// A runtime for tests: message boxes and file dialogs answer from queues and
// are recorded, so no test blocks on a modal window; the screen, the command
// line, the mouse pointer, program starts and the registry are plain data.
// Keystrokes (SendKeys) and DoEvents stay the real Qt mechanism.
class ScriptedRuntime : public QtRuntime
{
public:
    struct Box
    {
        QString prompt;
        int style = 0;
        QString title;          // as passed
        QString effectiveTitle; // as shown: the application title when none was passed
        QString detail;         // the text behind 显示详细信息..., empty for none
    };

    // Message boxes shown, and the answers still to give. With no answer
    // queued a box answers Cancel (Yes/No/Cancel), No (Yes/No) or OK.
    QList<Box> boxes;
    QList<int> answers;

    // File dialogs shown, and their answers; with none queued, a dialog is
    // cancelled.
    QList<FileDialogRequest> dialogs;
    QList<FileDialogAnswer> dialogAnswers;

    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    // A screen that holds the window at its designed size; availablePixels,
    // when set, is the part of it not taken by panels (otherwise all of it).
    int screenWidthPixels = 1920;
    int screenHeightPixels = 1080;
    QRect availablePixels;

    QString commandLine;

    QList<int> mousePointerHistory; // every value set, in order

    QStringList startedPrograms;
    QList<QStringList> startedArguments; // one list per program started
    bool startSucceeds = true;

    // The PATH as FindProgram sees it: bare name -> full path. Empty, so no
    // test finds a program of the machine it runs on unless it says so.
    QMap<QString, QString> programsOnPath;
    QString currentDesktop;

    // Paths FileExists answers true for besides the real files.
    QSet<QString> pretendFiles;

    InMemoryRegistry registryData;

    int MsgBox(const QString &prompt, int style = MsgBoxStyle::OkOnly, const QString &title = {},
               const QString &detail = {}) override;
    // Recorded in `boxes` with style -1 and its buttons in `choiceButtons`;
    // answered from `choices`, else with the escape button.
    int Choose(const QString &prompt, const QStringList &buttons, int defaultButton, int escapeButton,
               const QString &title = {}) override;
    QList<int> choices;
    QList<QStringList> choiceButtons;
    FileDialogAnswer ShowFileDialog(const FileDialogRequest &request) override;

    double ScreenWidth() const override { return screenWidthPixels * twipsPerPixelX; }
    double ScreenHeight() const override { return screenHeightPixels * twipsPerPixelY; }
    double TwipsPerPixelX() const override { return twipsPerPixelX; }
    double TwipsPerPixelY() const override { return twipsPerPixelY; }
    ScreenArea AvailableArea() const override;

    int MousePointer() const override { return m_mousePointer; }
    void setMousePointer(int shape) override;

    QString Command() const override { return commandLine; }
    bool FileExists(const QString &path) const override;
    bool StartProgram(const QString &path, const QStringList &arguments = {}) override;
    QString FindProgram(const QString &name) const override { return programsOnPath.value(name); }
    QString CurrentDesktop() const override { return currentDesktop; }
    const Registry &registry() const override { return registryData; }

private:
    int m_mousePointer = MousePointerShape::Default;
};
