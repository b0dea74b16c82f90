#pragma once

#include <QString>

// What the file commands keep of the list's file between their runs, beyond
// the window's own variables: the file the list in the grid was last read
// from in full or written to, so that Save's dialog starts there and Open's
// in its folder. Empty before any file, for a new list and after a read that
// stopped partway.
class ListFile
{
public:
    QString fileName() const { return m_fileName; }
    // Remembers `path` as an absolute path.
    void setFileName(const QString &path);
    void clear() { m_fileName.clear(); }
    // The folder the Open dialog starts in: the list's, or `fallback`
    // without a file.
    QString folder(const QString &fallback) const;

    // Set by the running Open once the grid holds the new list, complete or
    // not: from then on the old list is gone, whatever fails.
    bool gridRefilled = false;

private:
    QString m_fileName;
};
