#include "files/ListFile.h"

#include <QFileInfo>

void ListFile::setFileName(const QString &path)
{
    m_fileName = QFileInfo(path).absoluteFilePath();
}

QString ListFile::folder(const QString &fallback) const
{
    return m_fileName.isEmpty() ? fallback : QFileInfo(m_fileName).absolutePath();
}
