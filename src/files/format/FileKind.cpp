#include "files/format/FileKind.h"

FileKind fileKindOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".tab"), Qt::CaseInsensitive))
        return FileKind::Tab;
    if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return FileKind::Csv;
    return FileKind::None;
}
