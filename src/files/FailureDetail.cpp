#include "files/FailureDetail.h"

#include <QDir>
#include <QFileInfo>

QString failureDetail(const QString &path, const QString &reason)
{
    const QString shownPath = path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (reason.isEmpty())
        return shownPath;
    return shownPath.isEmpty() ? reason : shownPath + QLatin1Char('\n') + reason;
}

QString failureReason(const QString &message, const QString &path, const QString &fallback)
{
    const QString reason = message.trimmed();
    if (reason.isEmpty() || reason == path || reason == QFileInfo(path).absoluteFilePath())
        return fallback;
    return reason;
}
