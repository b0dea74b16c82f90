#include "platform/runtime/Runtime.h"

QString Runtime::AppTitle() const
{
    return QStringLiteral("Fonaro");
}

int Runtime::AppMajor() const
{
    return FONARO_VERSION_MAJOR;
}

int Runtime::AppMinor() const
{
    return FONARO_VERSION_MINOR;
}

int Runtime::AppRevision() const
{
    return FONARO_VERSION_PATCH;
}
