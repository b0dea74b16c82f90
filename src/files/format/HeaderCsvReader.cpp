#include "files/format/HeaderCsvFormat.h"
#include "files/format/WideText.h"
#include "platform/core/ProgramError.h"

#include "platform/core/Progress.h"
#include "platform/core/TextCodec.h"
#include "platform/core/UnitScan.h"

#include <algorithm>

namespace {

QChar separatorOf(QStringView text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView header = end >= 0 ? text.first(end) : text;
    if (header.contains(u','))
        return u',';
    if (header.contains(u'\t'))
        return u'\t';
    if (header.contains(u';'))
        return u';';
    return u',';
}

bool isBlank(const QStringList &record)
{
    for (const QString &field : record) {
        if (!field.isEmpty())
            return false;
    }
    return true;
}

// RFC 4180 records; false when a quoted field is never closed. Text between
// delimiters goes into a field as one run; the text read so far goes to
// reportProgress now and then.
bool parseRecords(QStringView text, QChar separator, std::vector<QStringList> &records, int &openLine)
{
    constexpr qsizetype kProgressUnits = qsizetype(1) << 20;
    const char16_t plainStops[] = {separator.unicode(), u'\r', u'\n', u'"'};
    QStringList record;
    QString field;
    qsizetype i = 0;
    qsizetype nextReport = kProgressUnits;
    int line = 1;
    const qsizetype n = text.size();
    auto endRecord = [&] {
        record << field;
        field.clear();
        if (!isBlank(record))
            records.push_back(record);
        record.clear();
    };
    while (i < n) {
        if (text[i] == u'"' && field.isEmpty()) {
            const int startLine = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const qsizetype quote = findUnit(text, i, u'"');
                const QStringView run = text.sliced(i, quote - i);
                line += int(std::count(run.begin(), run.end(), u'\n'));
                field += run;
                i = quote;
                if (i == n)
                    break;
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (!closed) {
                openLine = startLine;
                return false;
            }
            continue; // whatever follows up to the separator is kept as text
        }
        const QChar c = text[i];
        if (c == separator) {
            record << field;
            field.clear();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
            ++line;
            endRecord();
            if (i >= nextReport) {
                reportProgress(i, n);
                nextReport = i + kProgressUnits;
            }
        } else {
            // A quote inside a field that has begun is text like any other.
            const qsizetype end = findAnyUnit(text, i + 1, plainStops);
            field += text.sliced(i, end - i);
            i = end;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        endRecord();
    reportProgress(n, n);
    return true;
}

} // namespace

HeaderTable parseHeaderCsv(const QByteArray &bytes)
{
    // UTF-32, and UTF-16 without a byte-order mark, before the usual guess.
    const std::optional<QString> wide = decodeWideText(bytes);
    return parseHeaderCsvText(wide ? *wide : decodeContactFile(bytes));
}

HeaderTable parseHeaderCsvText(const QString &text)
{
    HeaderTable table;
    std::vector<QStringList> records;
    int openLine = 0;
    if (!parseRecords(text, separatorOf(text), records, openLine))
        throw ProgramError(ProgramError::FileError, QStringLiteral("第 %1 行的引号没有闭合").arg(openLine));
    if (records.empty())
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有标题行"));
    for (const QString &title : records.front())
        table.titles << title.trimmed();
    table.records.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    return table;
}

