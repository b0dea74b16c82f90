#include "app/frmMain.h"

#include "files/FileFaults.h"
#include "files/HeaderMappingDialog.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferText.h"
#include "files/format/VCardFormat.h"
#include "files/format/XlsxFormat.h"
#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/core/ProgramError.h"
#include "platform/core/Progress.h"
#include "platform/grid/FlexGrid.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kOutOfMemory = QStringLiteral("内存不足");

const QString kImportFilter = QStringLiteral(
    "vCard 名片和带标题行的 CSV(*.vcf;*.csv)|*.vcf;*.csv|vCard 名片(*.vcf)|*.vcf|带标题行的 CSV(*.csv)|*.csv");
const QString kExportFilter =
    QStringLiteral("vCard 名片(*.vcf)|*.vcf|带标题行的 CSV(*.csv)|*.csv|Excel 工作簿(*.xlsx)|*.xlsx");
constexpr int kExportFilterCsv = 2;
constexpr int kExportFilterXlsx = 3;

enum class TransferKind { VCard, HeaderCsv };

// By the name's ending, any case; a name without a known ending is a vCard
// when it starts like one.
TransferKind importKindOf(const QString &path, const QByteArray &bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"vcf" || suffix == u"vcard")
        return TransferKind::VCard;
    if (suffix == u"csv" || suffix == u"txt")
        return TransferKind::HeaderCsv;
    return bytes.left(1024).toUpper().contains("BEGIN:VCARD") ? TransferKind::VCard : TransferKind::HeaderCsv;
}

bool isBlank(const PackedRow &row)
{
    return row.textSize() == 0;
}

QString failureText(const QString &prefix, const QString &path, const QString &reason)
{
    return prefix + QDir::toNativeSeparators(path) + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
}

} // namespace

// Adds the contacts of a vCard file or of a CSV file with a header row after
// the rows already in the list. The file is read and converted completely
// before the grid changes, so a file that fails anywhere adds nothing.
void frmMain::mnImport_Click()
{
    SettleBeforeRowsMove();
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.filter = kImportFilter;
    request.fileName = ImportFileName;
    request.title = QStringLiteral("导入联系人");
    const QString path = m_runtime.ShowFileDialog(request).fileName;
    if (path.isEmpty())
        return;
    ImportFileName = path;
    ImportFile(path, false);
}

void frmMain::ImportFile(const QString &path, bool intoNewList)
{
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    std::vector<PackedRow> rows;
    int groups = 0; // group cards, not imported as contacts
    try {
        const QByteArray bytes = readTransferFile(path);
        passFileStep(FileStep::Read);
        if (importKindOf(path, bytes) == TransferKind::VCard) {
            VCardRead read = [&] {
                const ProgressScope progress(*StatusBar, m_runtime);
                return readVCards(bytes);
            }();
            if (!read.error.isEmpty())
                throw ProgramError(ProgramError::FileError, read.error);
            rows = std::move(read.rows);
            groups = read.groups;
        } else {
            HeaderCsvSource source = [&] {
                const ProgressScope progress(*StatusBar, m_runtime);
                return HeaderCsvSource(bytes);
            }();
            if (!source.table().error.isEmpty())
                throw ProgramError(ProgramError::FileError, source.table().error);
            std::vector<int> mapping = guessHeaderMapping(source.table().titles);
            m_runtime.setMousePointer(MousePointerShape::Default);
            const bool accepted = chooseHeaderMapping ? chooseHeaderMapping(source, mapping)
                                                      : askHeaderMapping(this, source, mapping);
            if (!accepted)
                return;
            if (!source.table().error.isEmpty())
                throw ProgramError(ProgramError::FileError, source.table().error);
            m_runtime.setMousePointer(MousePointerShape::Hourglass);
            const ProgressScope progress(*StatusBar, m_runtime);
            rows = mapHeaderRecords(source.table(), mapping);
        }
    } catch (const ProgramError &error) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(failureText(QStringLiteral("导入失败："), path, error.message()), MsgBoxStyle::Critical);
        return;
    } catch (const std::bad_alloc &) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(failureText(QStringLiteral("导入失败："), path, kOutOfMemory), MsgBoxStyle::Critical);
        return;
    }
    const size_t count = rows.size();
    if (intoNewList) {
        // What a partial read left goes; the contacts are a list of no file.
        Text1->setVisible(false);
        FlexGrid *grid = MSFlexGrid1;
        grid->setRows(grid->FixedRows());
        grid->setRows(2);
        grid->setTextMatrix(1, 0, QStringLiteral("1"));
        grid->setTopRow(1);
        grid->setLeftCol(1);
        grid->setRow(1);
        grid->setCol(1);
        setCaption(m_runtime.AppTitle());
        listFileName.clear();
        ResetHistory();
    }
    AppendImportedRows(std::move(rows));
    m_runtime.setMousePointer(MousePointerShape::Default);
    StatusBar->setSimpleText(QStringLiteral("已导入 %1 个联系人").arg(count)
                             + (groups > 0 ? QStringLiteral("，跳过 %1 个联系人组").arg(groups) : QString()));
}

void frmMain::AppendImportedRows(std::vector<PackedRow> rows)
{
    if (rows.empty())
        return;
    FlexGrid *grid = MSFlexGrid1;
    // A new list is one empty row; the contacts take its place.
    if (grid->Rows() == 2 && isBlank(grid->bodyRow(1)))
        grid->setRows(1);
    const int first = grid->Rows();
    // One step of the history, which Undo takes back whole.
    appendRowsUndoable(std::move(rows), QStringLiteral("导入"));
    grid->setTopRow(first);
    if (isVisible())
        grid->SetFocus();
}

// Writes every contact, or the selected ones when the selection spans more
// than one row, to a vCard file or a CSV file with a header row. Rows without
// any text are left out.
void frmMain::mnExport_Click()
{
    SettleBeforeRowsMove();
    FlexGrid *grid = MSFlexGrid1;
    int firstRow = 1;
    int lastRow = grid->Rows() - 1;
    const int top = std::min(grid->Row(), grid->RowSel());
    const int bottom = std::max(grid->Row(), grid->RowSel());
    if (top >= grid->FixedRows() && bottom > top) {
        firstRow = top;
        lastRow = bottom;
    }
    std::vector<PackedRow> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        if (!isBlank(grid->bodyRow(r)))
            rows.push_back(grid->bodyRow(r));
    }

    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = kExportFilter;
    // Never the imported file's name: an export next to it must not offer to
    // replace it.
    request.fileName = ExportFileName;
    request.title = QStringLiteral("导出联系人");
    request.confirmOverwrite = true;
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);
    QString path = answer.fileName;
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"vcf" && suffix != u"csv" && suffix != u"xlsx")
        path += answer.filterIndex == kExportFilterCsv    ? QStringLiteral(".csv")
            : answer.filterIndex == kExportFilterXlsx ? QStringLiteral(".xlsx")
                                                      : QStringLiteral(".vcf");
    ExportFileName = path;
    const QString kind = QFileInfo(path).suffix().toLower();
    // The workbook's columns as wide as the grid shows them.
    std::vector<int> widths;
    for (int col = 1; col < grid->Cols(); ++col)
        widths.push_back(grid->ColWidth(col));

    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    try {
        passFileStep(FileStep::Write);
        const ProgressScope progress(*StatusBar, m_runtime);
        QByteArray bytes;
        {
            // Making the text takes most of an export; writing it the rest.
            const ProgressPart making(0, 80);
            bytes = kind == u"csv" ? writeHeaderCsv(rows) : kind == u"xlsx" ? writeXlsx(rows, widths) : writeVCards(rows);
        }
        const ProgressPart writing(80, 100);
        writeTransferFile(path, bytes);
    } catch (const ProgramError &error) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(failureText(QStringLiteral("导出失败："), path, error.message()), MsgBoxStyle::Critical);
        return;
    } catch (const std::bad_alloc &) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(failureText(QStringLiteral("导出失败："), path, kOutOfMemory), MsgBoxStyle::Critical);
        return;
    }
    m_runtime.setMousePointer(MousePointerShape::Default);
    StatusBar->setSimpleText(QStringLiteral("已导出 %1 个联系人").arg(rows.size()));
}
