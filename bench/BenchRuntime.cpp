#include "BenchRuntime.h"

int BenchRuntime::MsgBox(const QString &, int, const QString &, const QString &)
{
    ++m_boxes;
    return MsgBoxResult::Yes;
}

int BenchRuntime::Choose(const QString &, const QStringList &, int, int escapeButton, const QString &)
{
    ++m_boxes;
    return escapeButton;
}

FileDialogAnswer BenchRuntime::ShowFileDialog(const FileDialogRequest &)
{
    return {};
}
