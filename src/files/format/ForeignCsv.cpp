#include "files/format/ForeignCsv.h"

#include "files/format/ContactFields.h"
#include "platform/core/TextCodec.h"

#include <QString>
#include <QStringList>

namespace {

// Enough of the file for its first line; a character cut at the end changes
// no field boundary before it.
constexpr qsizetype kHeadBytes = qsizetype(1) << 16;

QString headText(QByteArrayView bytes)
{
    return decodeContactFile(bytes.first(std::min(bytes.size(), kHeadBytes)));
}

} // namespace

int csvFirstLineFields(QByteArrayView bytes)
{
    const QString text = headText(bytes);
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    int fields = 0;
    qsizetype i = 0;
    while (true) {
        while (i < n && text[i] == u' ')
            ++i;
        if (i < n && text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            i = close < 0 ? n : close + 1;
        }
        while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        ++fields;
        if (i >= n || text[i] != u',')
            return fields;
        ++i;
    }
}

bool startsWithContactTitles(QByteArrayView bytes)
{
    const QString text = headText(bytes);
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    const QStringList titles = text.first(end).split(u',');
    if (titles.size() != ContactField::Count)
        return false;
    for (int field = 0; field < ContactField::Count; ++field) {
        QString title = titles[field].trimmed();
        if (title.size() >= 2 && title.startsWith(u'"') && title.endsWith(u'"'))
            title = title.mid(1, title.size() - 2);
        if (title != contactFieldTitle(field))
            return false;
    }
    return true;
}
