#include "app/CommandLineConverter.h"

#include "app/ContactColumns.h"
#include "files/ContactPrinter.h"
#include "files/PdfFile.h"
#include "files/format/ContactFile.h"
#include "files/format/FileKind.h"
#include "files/format/ParallelRead.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferText.h"
#include "files/format/VCardFormat.h"
#include "files/format/XlsxFormat.h"
#include "platform/core/ProgramError.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <new>

namespace {

constexpr int kFields = 21;
const QStringList kFormats{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("vcf"), QStringLiteral("csv"),
                           QStringLiteral("tab")};

// "--name value" or "--name=value"; advances `i` past what it took.
bool optionValue(const QStringList &arguments, qsizetype &i, const QString &name, QString &value, bool &missing)
{
    const QString &argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            missing = true;
            return true;
        }
        value = arguments[++i];
        return true;
    }
    if (argument.startsWith(name + u'=')) {
        value = argument.mid(name.size() + 1);
        return true;
    }
    return false;
}

// The workbook's columns as wide as a list just opened shows them: there is
// no grid whose widths the user may have changed.
std::vector<int> openingColumnWidths()
{
    std::vector<int> widths;
    widths.reserve(kContactColumns.size());
    for (const ContactColumn &column : kContactColumns)
        widths.push_back(column.widthTwips);
    return widths;
}

// A CSV file with a header row names its columns in its first record, most
// of them titles an import knows; a list of ours starts with a contact.
bool hasHeaderRow(const HeaderTable &table)
{
    if (table.titles.isEmpty())
        return false;
    int named = 0;
    int known = 0;
    for (const QString &title : table.titles) {
        if (title.isEmpty())
            continue;
        ++named;
        if (guessHeaderTarget(title) != HeaderTarget::Note)
            ++known;
    }
    return known > 0 && known * 2 >= named;
}

// The contacts of `path`, 21 cells each, as Open or Import would take them.
// A file cut short inside a record fails whole: half a list is no conversion.
std::vector<PackedRow> readContacts(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    try {
        if (suffix == u"tab")
            return readContactFile(path, FileKind::Tab, kFields);
        if (suffix == u"vcf" || suffix == u"vcard")
            return readVCards(readTransferFile(path)).rows;
        if (suffix == u"csv") {
            const QByteArray bytes = readTransferFile(path);
            try {
                // Read as 导入 reads it: in pieces on every core, never
                // holding the table of all the file's strings.
                const HeaderCsvSource source(bytes);
                if (source.error().isEmpty() && hasHeaderRow(source.table()))
                    return mapHeaderRecords(source.table(), guessHeaderMapping(source.table().titles));
            } catch (const ProgramError &) {
                // Not a header-row file an import takes: read as a list of ours.
            }
            return readContactFile(path, FileKind::Csv, kFields);
        }
    } catch (const CutShortRead &) {
        throw ProgramError(ProgramError::FileError, QStringLiteral("文件在一条记录的中间结束"));
    }
    throw ProgramError(ProgramError::FileError, QStringLiteral("不支持的文件格式（可转换 .csv、.tab 和 .vcf 文件）"));
}

} // namespace

bool CommandLineConverter::requested(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--convert-to") || argument.startsWith(QLatin1String("--convert-to=")))
            return true;
    }
    return false;
}

CommandLineConverter::CommandLineConverter(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

bool CommandLineConverter::parse(QString &error)
{
    QString columns;
    bool missing = false;
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments[i];
        if (optionValue(m_arguments, i, QStringLiteral("--convert-to"), m_format, missing)
            || optionValue(m_arguments, i, QStringLiteral("--outdir"), m_outDir, missing)
            || optionValue(m_arguments, i, QStringLiteral("--columns"), columns, missing)) {
            if (missing) {
                error = QStringLiteral("%1 后面缺少值").arg(argument);
                return false;
            }
            continue;
        }
        if (argument == QLatin1String("--landscape")) {
            m_landscape = true;
        } else if (argument == QLatin1String("--")) {
            m_files += m_arguments.mid(i + 1);
            break;
        } else if (argument.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("未知的选项 %1").arg(argument);
            return false;
        } else {
            m_files << argument;
        }
    }
    m_format = m_format.toLower();
    if (!kFormats.contains(m_format)) {
        error = QStringLiteral("不支持转换为 \"%1\"（可用：%2）").arg(m_format, kFormats.join(QStringLiteral("、")));
        return false;
    }
    if (m_files.isEmpty()) {
        error = QStringLiteral("没有要转换的文件");
        return false;
    }
    if (!m_outDir.isEmpty() && !QFileInfo(m_outDir).isDir()) {
        error = QStringLiteral("输出文件夹 %1 不存在").arg(QDir::toNativeSeparators(m_outDir));
        return false;
    }
    for (const QString &name : columns.split(QRegularExpression(QStringLiteral("[,，;；]")), Qt::SkipEmptyParts)) {
        bool number = false;
        int column = name.trimmed().toInt(&number);
        if (!number)
            column = ContactPrinter::columnOfTitle(name);
        if (column < 1 || column > kFields) {
            error = QStringLiteral("没有名为 \"%1\" 的列").arg(name.trimmed());
            return false;
        }
        m_columns.push_back(column);
    }
    if (m_columns.empty())
        m_columns = ContactPrinter::defaultColumns();
    return true;
}

QString CommandLineConverter::convert(const QString &input, QString &written) const
{
    const QFileInfo source(input);
    if (!source.isFile())
        return QStringLiteral("文件不存在");
    const QString folder = m_outDir.isEmpty() ? source.absolutePath() : QFileInfo(m_outDir).absoluteFilePath();
    written = QDir(folder).filePath(source.completeBaseName() + u'.' + m_format);
    if (QFileInfo(written).absoluteFilePath() == source.absoluteFilePath())
        return QStringLiteral("输出文件就是输入文件本身，请用 --outdir 另选文件夹");
    try {
        const std::vector<PackedRow> rows = readContacts(input);
        if (m_format == u"csv") {
            writeCsvFile(written, rows, kFields);
        } else if (m_format == u"tab") {
            writeTabFile(written, rows, kFields);
        } else if (m_format == u"vcf") {
            writeTransferFile(written, writeVCards(rows));
        } else if (m_format == u"xlsx") {
            writeTransferFile(written, writeXlsx(rows, openingColumnWidths()));
        } else {
            const ContactPrinter printer(
                {source.completeBaseName(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), m_columns}, rows);
            QString error;
            if (!writeContactPdf(written, printer, m_landscape, source.completeBaseName(), error))
                return error;
        }
    } catch (const ProgramError &error) {
        return error.message().isEmpty() ? QStringLiteral("文件读写出错") : error.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足");
    }
    return {};
}

int CommandLineConverter::run(QTextStream &out, QTextStream &err)
{
    QString error;
    if (!parse(error)) {
        err << "fonaro: " << error << '\n'
            << "用法: fonaro --convert-to pdf|xlsx|vcf|csv|tab 文件... [--outdir 文件夹] [--columns 列,列,...] [--landscape]\n";
        err.flush();
        return 2;
    }
    int status = 0;
    for (const QString &input : std::as_const(m_files)) {
        QString written;
        const QString failure = convert(input, written);
        if (failure.isEmpty()) {
            out << QDir::toNativeSeparators(input) << " -> " << QDir::toNativeSeparators(written) << '\n';
        } else {
            err << "fonaro: " << QDir::toNativeSeparators(input) << ": " << failure << '\n';
            status = 1;
        }
        out.flush();
        err.flush();
    }
    return status;
}
