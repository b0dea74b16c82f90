#include "files/FailureDetail.h"

#include "platform/core/ProgramError.h"

#include <QDir>
#include <QFileInfo>

QString failureDetail(const QString &path, const QString &reason)
{
    const QString shownPath = path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (reason.isEmpty())
        return shownPath;
    return shownPath.isEmpty() ? reason : shownPath + QLatin1Char('\n') + reason;
}

QString failureReason(const ProgramError &error, const QString &path, const QString &fallback)
{
    const QString message = error.message().trimmed();
    if (message.isEmpty() || message == path || message == QFileInfo(path).absoluteFilePath())
        return fallback;
    return message;
}

QString outOfMemoryReason()
{
    return QStringLiteral("内存不足");
}
