#include "app/frmMain.h"

#include "files/format/FileKind.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QUndoStack>

namespace {

const QString kOpenFilter = QStringLiteral(
    "Kontavo Fonaro 所有支持的格式|*.csv;*.tab|逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
const QString kSaveFilter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
const QString kTitlePrefix = QStringLiteral("通讯录---");
constexpr int kSaveFilterTab = 2;

// The path a command line names: the whole line, with one pair of enclosing
// double quotes removed. A line that is only quotes names no file.
QString pathFromCommandLine(const QString &commandLine)
{
    const QChar quote = QLatin1Char('"');
    if (commandLine.size() >= 2 && commandLine.startsWith(quote) && commandLine.endsWith(quote))
        return commandLine.mid(1, commandLine.size() - 2);
    if (commandLine == quote)
        return {};
    return commandLine;
}

} // namespace

// Last step of Form_Load: opens the file the command line names, or asks.
void frmMain::StartupOpen()
{
    SaveCancelled = false;
    OpenFileName = pathFromCommandLine(m_runtime.Command());
    mnOpen_Click();
}

// Replaces the contacts by those of a CSV or TAB file. The grid is emptied
// only once the file's bytes are in hand: a mistyped name, a missing or an
// unreadable file leave the list as it was.
void frmMain::mnOpen_Click()
{
    if (OpenFileName.isEmpty()) {
        dlg1.setFilter(kOpenFilter);
        dlg1.ShowOpen();
        OpenFileName = dlg1.FileName();
        if (OpenFileName.isEmpty())
            return;
    }
    FlexGrid *grid = MSFlexGrid1;
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    SettleBeforeRowsMove();
    grid->setHighLight(0);
    UnSelect();
    try {
        const FileKind kind = fileKindOf(OpenFileName);
        if (kind == FileKind::None) {
            m_runtime.MsgBox(QStringLiteral("不支持的文件格式！"));
            throw ProgramError(ProgramError::FileError);
        }
        if (!m_runtime.FileExists(OpenFileName)) {
            m_runtime.MsgBox(QStringLiteral("文件不存在！"), MsgBoxStyle::Critical);
            throw ProgramError(ProgramError::FileError);
        }
        if (kind == FileKind::Tab)
            ReadTabRows(OpenFileName);
        else
            ReadCsvRows(OpenFileName);
        grid->setRow(1); // fails when the file held no contact
        grid->setCol(1);
        grid->setHighLight(1);
        if (isVisible())
            grid->SetFocus();
        setCaption(kTitlePrefix + OpenFileName);
        m_runtime.setMousePointer(MousePointerShape::Default);
        OpenFileName.clear();
    } catch (const ProgramError &) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(QStringLiteral("文件打开错误！"), MsgBoxStyle::Critical);
        grid->setHighLight(1);
        OpenFileName.clear();
    }
}

// Writes every contact to a file chosen in the dialog. The file on disk is
// replaced only by a complete write.
void frmMain::mnSave_Click()
{
    // The title must not be overwritten later by a choice that ends, and the
    // edit belongs in the file.
    SettleBeforeRowsMove();
    dlg1.setFilter(kSaveFilter);
    dlg1.ShowSave();
    QString fileName = dlg1.FileName();
    if (fileName.isEmpty()) {
        SaveCancelled = true;
        return;
    }
    // A name without a known ending gets the one of the type chosen, so a
    // save is never reported done without writing.
    if (fileKindOf(fileName) == FileKind::None) {
        fileName += dlg1.FilterIndex() == kSaveFilterTab ? QStringLiteral(".tab") : QStringLiteral(".csv");
        dlg1.setFileName(fileName);
    }
    setCaption(kTitlePrefix + fileName);
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    FlexGrid *grid = MSFlexGrid1;
    grid->setHighLight(0);
    GridStatusSave();
    UnSelect();
    if (grid->Rows() > grid->FixedRows()) {
        grid->setRow(1);
        grid->setCol(1);
        grid->setRowSel(grid->Rows() - 1);
        grid->setColSel(grid->Cols() - 1);
    }
    try {
        if (fileKindOf(fileName) == FileKind::Tab)
            WriteTabRows(fileName);
        else
            WriteCsvRows(fileName);
    } catch (const ProgramError &) {
        m_runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical);
        m_runtime.setMousePointer(MousePointerShape::Default);
        grid->setHighLight(1);
        SaveCancelled = true;
        return;
    }
    GridStatusRestore();
    m_runtime.setMousePointer(MousePointerShape::Default);
    grid->setHighLight(1);
    SaveCancelled = false;
    UndoStack->setClean(); // the list as in the file
}

// Save always asks for a name, so Save As is the same command.
void frmMain::mnSaveAs_Click()
{
    mnSave_Click();
}
