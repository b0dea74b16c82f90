#pragma once

#include "platform/runtime/Runtime.h"

// The common file dialog: Filter, FileName, FilterIndex, ShowOpen, ShowSave.
// FileName is both the name the dialog starts with and the name chosen; a
// cancelled dialog leaves it empty. It asks nothing before a file is replaced,
// does not require that the file exists and appends no extension.
class CommonDialog
{
public:
    explicit CommonDialog(Runtime &runtime) : m_runtime(runtime) {}

    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    int FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }

    void ShowOpen() { show(FileDialogRequest::Open); }
    void ShowSave() { show(FileDialogRequest::Save); }

private:
    void show(FileDialogRequest::Mode mode);

    Runtime &m_runtime;
    QString m_filter;
    QString m_fileName;
    int m_filterIndex = 1;
};
