#include "BenchRuntime.h"

int BenchRuntime::MsgBox(const QString &, int, const QString &, const QString &)
{
    ++m_boxes;
    return MsgBoxResult::Yes;
}

FileDialogAnswer BenchRuntime::ShowFileDialog(const FileDialogRequest &)
{
    return {};
}
