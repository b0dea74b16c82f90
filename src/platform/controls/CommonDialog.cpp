#include "platform/controls/CommonDialog.h"

void CommonDialog::show(FileDialogRequest::Mode mode)
{
    FileDialogRequest request;
    request.mode = mode;
    request.filter = m_filter;
    request.fileName = m_fileName;
    request.filterIndex = m_filterIndex;
    request.initialDirectory = m_initDir;
    request.confirmOverwrite = mode == FileDialogRequest::Save;
    request.replaceWithoutAsking = m_replaceWithoutAsking;
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);
    m_fileName = answer.fileName;
    if (!answer.fileName.isEmpty())
        m_filterIndex = answer.filterIndex;
}
