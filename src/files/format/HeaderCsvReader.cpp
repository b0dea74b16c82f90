#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvText.h"
#include "files/format/WideText.h"
#include "platform/core/ProgramError.h"

#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"

#include <algorithm>

HeaderTable parseHeaderCsv(const QByteArray &bytes)
{
    // UTF-32, and UTF-16 without a byte-order mark, before the usual guess.
    const std::optional<QString> wide = decodeWideText(bytes);
    return parseHeaderCsvText(wide ? *wide : decodeContactFile(bytes));
}

HeaderTable parseHeaderCsvText(const QString &text)
{
    // One piece: the whole text, read in sequence into a table of strings.
    const HeaderCsvText whole(text, HeaderCsvReadOptions{text.size() + 1, 1});
    HeaderTable table;
    std::vector<QStringList> records;
    HeaderCsvParser parser(whole.separator());
    HeaderCsvCarry carry;
    const bool closed = parser.parse(text, carry, true, [&](std::span<const QStringView> fields, qsizetype) {
        QStringList record;
        record.reserve(qsizetype(fields.size()));
        for (QStringView field : fields)
            record << field.toString();
        records.push_back(std::move(record));
        return true;
    });
    reportProgress(text.size(), text.size());
    if (!closed)
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 行的引号没有闭合").arg(carry.quoteLine));
    if (records.empty())
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有标题行"));
    for (const QString &title : records.front())
        table.titles << title.trimmed();
    table.records.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    return table;
}
