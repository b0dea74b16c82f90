#include "files/format/FileKind.h"

FileKind fileKindOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".tab"), Qt::CaseSensitive))
        return FileKind::Tab;
    if (name.endsWith(QLatin1String(".csv"), Qt::CaseSensitive))
        return FileKind::Csv;
    return FileKind::None;
}
