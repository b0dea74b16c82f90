#include "files/format/XlsxFormat.h"

#include "files/format/ContactFields.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

constexpr qsizetype kMaxCellCharacters = 32767;
constexpr size_t kMaxSheetRows = 1048576;
constexpr int kDefaultTwips = 1000;

[[noreturn]] void fail(const QString &reason)
{
    throw ProgramError(ProgramError::FileError, reason);
}

QString libraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Spreadsheet widths count characters of the default font; a grid pixel is
// 15 twips and such a character about 7 pixels wide, with 5 pixels of margin.
double widthInCharacters(int twips)
{
    const double pixels = twips / 15.0;
    return std::max(1.0, (pixels - 5.0) / 7.0);
}

// Closes the workbook on every path, so that its temporary files go.
class Workbook
{
public:
    Workbook(const QByteArray &path, const QByteArray &tmpdir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as written, not kept
        options.tmpdir = const_cast<char *>(tmpdir.constData());
        m_book = workbook_new_opt(path.constData(), &options);
        if (!m_book)
            fail(QStringLiteral("无法创建工作簿"));
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    void close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            fail(QStringLiteral("写入工作簿出错（%1）").arg(libraryError(error)));
    }

private:
    lxw_workbook *m_book = nullptr;
};

void check(lxw_error error, size_t row, int column)
{
    if (error == LXW_NO_ERROR)
        return;
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        fail(QStringLiteral("第 %1 个联系人的“%2”超过 %3 个字符，电子表格的单元格放不下")
                 .arg(row)
                 .arg(contactFieldTitle(column))
                 .arg(kMaxCellCharacters));
    fail(QStringLiteral("写入工作簿出错（%1）").arg(libraryError(error)));
}

} // namespace

QByteArray writeXlsx(std::span<const PackedRow> rows, const std::vector<int> &columnTwips)
{
    using namespace ContactField;
    if (rows.size() >= kMaxSheetRows)
        fail(QStringLiteral("%1 个联系人超过电子表格的 %2 行").arg(rows.size()).arg(kMaxSheetRows - 1));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int field = 0; field < Count; ++field) {
            if (rows[r].cell(field).size() > kMaxCellCharacters)
                check(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, r + 1, field);
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("无法创建临时文件夹（%1）").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("contacts.xlsx"));
    {
        Workbook book(QFile::encodeName(path), QFile::encodeName(dir.path()));
        lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "通讯录");
        lxw_format *text = workbook_add_format(book.get());
        lxw_format *title = workbook_add_format(book.get());
        if (!sheet || !text || !title)
            fail(QStringLiteral("无法创建工作表"));
        format_set_num_format(text, "@");
        format_set_num_format(title, "@");
        format_set_bold(title);
        for (int field = 0; field < Count; ++field) {
            const int twips = size_t(field) < columnTwips.size() && columnTwips[size_t(field)] > 0
                ? columnTwips[size_t(field)]
                : kDefaultTwips;
            check(worksheet_set_column(sheet, lxw_col_t(field), lxw_col_t(field), widthInCharacters(twips), text), 0, field);
        }
        worksheet_freeze_panes(sheet, 1, 0);
        for (int field = 0; field < Count; ++field)
            check(worksheet_write_string(sheet, 0, lxw_col_t(field), contactFieldTitle(field).toUtf8().constData(), title),
                  0, field);
        QStringView cells[Count];
        for (size_t r = 0; r < rows.size(); ++r) {
            rows[r].cells(cells, Count);
            for (int field = 0; field < Count; ++field) {
                if (cells[field].isEmpty())
                    continue;
                check(worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(field),
                                             cells[field].toUtf8().constData(), text),
                      r + 1, field);
            }
            if ((r & 0xFFF) == 0)
                reportProgress(qint64(r), qint64(rows.size()));
        }
        book.close();
    }
    reportProgress(qint64(rows.size()), qint64(rows.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取工作簿（%1）").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("无法读取工作簿（%1）").arg(file.errorString()));
    return bytes;
}
