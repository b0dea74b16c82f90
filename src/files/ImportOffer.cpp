#include "files/ImportOffer.h"

#include "files/format/ContactFields.h"
#include "files/format/FileKind.h"
#include "files/format/ForeignCsv.h"
#include "platform/runtime/Runtime.h"

#include <QFile>

namespace {

// Enough of the file for its first line.
constexpr qint64 kHeadBytes = qint64(1) << 16;

} // namespace

bool ImportOffer::ask(const QString &path, bool readFailed)
{
    if (fileKindOf(path) != FileKind::Csv)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kHeadBytes);
    const int fields = csvFirstLineFields(head);
    const bool foreign = (readFailed && fields > 0 && fields != ContactField::Count) || startsWithContactTitles(head);
    if (!foreign)
        return false;
    const QString question =
        QStringLiteral("此文件不是通讯录格式（第 1 行有 %1 个字段），可能是其他程序导出的联系人。要用“导入”打开吗？").arg(fields);
    return m_runtime.MsgBox(question, MsgBoxStyle::YesNo | MsgBoxStyle::Question) == MsgBoxResult::Yes;
}
