#include "files/TransferCommands.h"

#include "editing/ListHistory.h"
#include "files/CommandFailure.h"
#include "files/FileFaults.h"
#include "files/HeaderMappingDialog.h"
#include "files/ImportJob.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"
#include "files/format/TransferText.h"
#include "files/format/VCardFormat.h"
#include "files/format/XlsxFormat.h"
#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Progress.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/Runtime.h"
#include "rows/ContactList.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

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

// What the first step makes of an import file: the contacts of a vCard
// file, or a CSV file with a header row read as a table, its columns'
// targets guessed for the mapping dialog.
struct FileRead
{
    std::optional<VCardRead> cards;
    std::shared_ptr<HeaderCsvSource> source;
    std::vector<int> mapping;
};

// On the worker: reading, decoding and parsing a crafted or huge file take
// what they take without stopping the window.
FileRead readImportFile(const QString &path)
{
    const QByteArray bytes = readTransferFile(path);
    passFileStep(FileStep::Read);
    FileRead read;
    if (importKindOf(path, bytes) == TransferKind::VCard) {
        read.cards = readVCards(bytes);
        return read;
    }
    read.source = std::make_shared<HeaderCsvSource>(bytes);
    if (!read.source->error().isEmpty())
        throw ProgramError(ProgramError::FileError, read.source->error());
    read.mapping = guessHeaderMapping(read.source->table().titles);
    return read;
}

QString failureText(const QString &prefix, const QString &path, const QString &reason)
{
    return prefix + QDir::toNativeSeparators(path) + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
}

} // namespace

TransferCommands::TransferCommands(QWidget &window, ContactList &list, ListHistory &history,
                                   StatusBarControl &statusBar, Runtime &runtime, std::function<void()> settle)
    : QObject(&window)
    , m_window(window)
    , m_list(list)
    , m_history(history)
    , m_statusBar(statusBar)
    , m_runtime(runtime)
    , m_settle(std::move(settle))
    , m_importJob(new ImportJob(window, statusBar, runtime))
{
}

bool TransferCommands::chooseHeaderMapping(HeaderCsvSource &source, std::vector<int> &mapping)
{
    if (m_chooseHeaderMapping)
        return m_chooseHeaderMapping(source, mapping);
    return askHeaderMapping(&m_window, source, mapping,
                            [this](HeaderCsvSource &s, TransferEncoding encoding, std::vector<int> &guessed) {
                                return readAgain(s, encoding, guessed);
                            });
}

bool TransferCommands::readAgain(HeaderCsvSource &source, TransferEncoding encoding, std::vector<int> &guessed)
{
    struct Reading
    {
        HeaderCsvSource source;
        std::vector<int> guessed;
    };
    std::optional<Reading> again;
    const bool read = trapFailures(
        [&] {
            // A copy goes to the worker: after a cancel the dialog goes on
            // showing the reading it has.
            again = m_importJob->run([copy = source, encoding]() mutable {
                copy.setEncoding(encoding);
                std::vector<int> targets = guessHeaderMapping(copy.table().titles);
                return Reading{std::move(copy), std::move(targets)};
            });
        },
        [&](const QString &reason) { m_runtime.MsgBox(reason, MsgBoxStyle::Critical); });
    if (!read || !again)
        return false;
    source = std::move(again->source);
    guessed = std::move(again->guessed);
    return true;
}

// Adds the contacts of a vCard file or of a CSV file with a header row after
// the rows already in the list. The file is read and converted completely
// before the grid changes, so a file that fails anywhere adds nothing.
void TransferCommands::importContacts()
{
    m_settle();
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.filter = kImportFilter;
    request.fileName = m_importFileName;
    request.title = QStringLiteral("导入联系人");
    const QString path = m_runtime.ShowFileDialog(request).fileName;
    if (path.isEmpty())
        return;
    m_importFileName = path;
    importFile(path);
}

void TransferCommands::importFile(const QString &path, const std::function<void()> &startNewList)
{
    // The steps on the worker turn the event loop: no other command may
    // change the list meanwhile, whoever called this one.
    const ListHistory::CommandScope running(m_history);
    WaitCursor waitCursor(m_runtime);
    std::vector<PackedRow> rows;
    int groups = 0; // group cards, which are no contacts
    bool declined = false;  // at the mapping dialog
    bool cancelled = false; // while a step ran
    const bool read = trapFailures(
        [&] {
            std::optional<FileRead> file = m_importJob->run([path] { return readImportFile(path); });
            if (!file) {
                cancelled = true;
                return;
            }
            if (file->cards) {
                rows = std::move(file->cards->rows);
                groups = file->cards->groups;
                return;
            }
            std::shared_ptr<HeaderCsvSource> source = std::move(file->source);
            std::vector<int> mapping = std::move(file->mapping);
            waitCursor.restore();
            if (!chooseHeaderMapping(*source, mapping)) {
                declined = true;
                return;
            }
            // The encoding chosen last may read the file as no table.
            if (!source->error().isEmpty())
                throw ProgramError(ProgramError::FileError, source->error());
            waitCursor.show();
            // The table goes with the step, and is let go of on the worker.
            std::optional<std::vector<PackedRow>> mapped =
                m_importJob->run([source = std::shared_ptr<const HeaderCsvSource>(std::move(source)),
                                  mapping = std::move(mapping)] { return mapHeaderRecords(source->table(), mapping); });
            if (!mapped) {
                cancelled = true;
                return;
            }
            rows = std::move(*mapped);
        },
        [&](const QString &reason) {
            waitCursor.restore();
            m_runtime.MsgBox(failureText(QStringLiteral("导入失败："), path, reason), MsgBoxStyle::Critical);
        });
    if (!read || declined)
        return;
    if (cancelled) {
        waitCursor.restore();
        m_statusBar.setSimpleText(QStringLiteral("导入已取消"));
        return;
    }
    const size_t count = rows.size();
    if (startNewList)
        startNewList();
    const int firstNewRow = m_list.isNewEmptyList() ? 1 : m_list.grid().Rows();
    appendImportedRows(std::move(rows));
    QString text = QStringLiteral("已导入 %1 个联系人").arg(count);
    if (groups > 0)
        text += QStringLiteral("，跳过 %1 个联系人组").arg(groups);
    if (m_importNote) {
        const QString note = m_importNote(firstNewRow);
        if (!note.isEmpty())
            text += QStringLiteral("；") + note;
    }
    waitCursor.restore();
    m_statusBar.setSimpleText(text);
}

void TransferCommands::appendImportedRows(std::vector<PackedRow> rows)
{
    if (rows.empty())
        return;
    m_settle();
    FlexGrid &grid = m_list.grid();
    // A new list is one empty row; the contacts take its place.
    if (m_list.isNewEmptyList())
        grid.setRows(1);
    const int first = grid.Rows();
    // One step of the history, which Undo takes back whole.
    m_history.appendRowsUndoable(std::move(rows), QStringLiteral("导入"));
    grid.setTopRow(first);
    if (m_window.isVisible())
        grid.SetFocus();
}

// Writes every contact, or the selected ones when the selection spans more
// than one row, to a vCard file, a CSV file with a header row or a workbook.
// Rows without any text are left out.
void TransferCommands::exportContacts()
{
    m_settle();
    const FlexGrid &grid = m_list.grid();
    int firstRow = 1;
    int lastRow = grid.Rows() - 1;
    const int top = std::min(grid.Row(), grid.RowSel());
    const int bottom = std::max(grid.Row(), grid.RowSel());
    if (top >= grid.FixedRows() && bottom > top) {
        firstRow = top;
        lastRow = bottom;
    }
    std::vector<PackedRow> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        if (!isBlankRow(grid.bodyRow(r)))
            rows.push_back(grid.bodyRow(r));
    }

    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = kExportFilter;
    // Never the imported file's name: an export next to it must not offer to
    // replace it.
    request.fileName = m_exportFileName;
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
    m_exportFileName = path;
    const QString kind = QFileInfo(path).suffix().toLower();
    // The workbook's columns as wide as the grid shows them.
    std::vector<int> widths;
    for (int col = 1; col < grid.Cols(); ++col)
        widths.push_back(grid.ColWidth(col));

    WaitCursor waitCursor(m_runtime);
    const bool written = trapFailures(
        [&] {
            passFileStep(FileStep::Write);
            const ProgressScope progress(m_statusBar, m_runtime);
            // vCards and header-row CSV are written as they are made, piece
            // by piece.
            if (kind == u"csv") {
                writeHeaderCsvFile(path, rows);
                return;
            }
            if (kind != u"xlsx") {
                writeVCardFile(path, rows);
                return;
            }
            QByteArray bytes;
            {
                // Making the text takes most of an export; writing it the rest.
                const ProgressPart making(0, 80);
                bytes = writeXlsx(rows, widths);
            }
            const ProgressPart writing(80, 100);
            writeTransferFile(path, bytes);
        },
        [&](const QString &reason) {
            waitCursor.restore();
            m_runtime.MsgBox(failureText(QStringLiteral("导出失败："), path, reason), MsgBoxStyle::Critical);
        });
    if (!written)
        return;
    waitCursor.restore();
    m_statusBar.setSimpleText(QStringLiteral("已导出 %1 个联系人").arg(rows.size()));
}
