#pragma once

#include "platform/runtime/Runtime.h"

// The common file dialog: Filter, FileName, FilterIndex, ShowOpen, ShowSave.
// FileName is both the name the dialog starts with and the name chosen; a
// cancelled dialog leaves it empty. InitDir is where a dialog without a
// FileName starts. Save asks before an existing file is replaced, except for
// the one set by setReplaceWithoutAsking; neither requires that the file
// exists, and no extension is appended.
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
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString &folder) { m_initDir = folder; }
    void setReplaceWithoutAsking(const QString &path) { m_replaceWithoutAsking = path; }

    void ShowOpen() { show(FileDialogRequest::Open); }
    void ShowSave() { show(FileDialogRequest::Save); }

private:
    void show(FileDialogRequest::Mode mode);

    Runtime &m_runtime;
    QString m_filter;
    QString m_fileName;
    QString m_initDir;
    QString m_replaceWithoutAsking;
    int m_filterIndex = 1;
};
