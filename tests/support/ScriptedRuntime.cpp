#include "ScriptedRuntime.h"

int ScriptedRuntime::MsgBox(const QString &prompt, int style, const QString &title, const QString &detail)
{
    boxes << Box{prompt, style, title, title.isEmpty() ? AppTitle() : title, detail};
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (style & 7) {
    case MsgBoxStyle::YesNoCancel: return MsgBoxResult::Cancel;
    case MsgBoxStyle::YesNo: return MsgBoxResult::No;
    default: return MsgBoxResult::Ok;
    }
}

int ScriptedRuntime::Choose(const QString &prompt, const QStringList &buttons, int, int escapeButton,
                            const QString &title)
{
    boxes << Box{prompt, -1, title, title.isEmpty() ? AppTitle() : title};
    choiceButtons << buttons;
    return choices.isEmpty() ? escapeButton : choices.takeFirst();
}

FileDialogAnswer ScriptedRuntime::ShowFileDialog(const FileDialogRequest &request)
{
    dialogs << request;
    return dialogAnswers.isEmpty() ? FileDialogAnswer{} : dialogAnswers.takeFirst();
}

void ScriptedRuntime::setMousePointer(int shape)
{
    m_mousePointer = shape;
    mousePointerHistory << shape;
}

bool ScriptedRuntime::FileExists(const QString &path) const
{
    return pretendFiles.contains(path) || QtRuntime::FileExists(path);
}

bool ScriptedRuntime::StartProgram(const QString &path, const QStringList &arguments)
{
    startedPrograms << path;
    startedArguments << arguments;
    return startSucceeds;
}

ScreenArea ScriptedRuntime::AvailableArea() const
{
    const QRect area = availablePixels.isValid() ? availablePixels : QRect(0, 0, screenWidthPixels, screenHeightPixels);
    return {area.x() * twipsPerPixelX, area.y() * twipsPerPixelY, area.width() * twipsPerPixelX,
            area.height() * twipsPerPixelY};
}
