#include "app/frmMain.h"

#include "editing/ListCommand.h"
#include "editing/ListHistory.h"
#include "files/CommandFailure.h"
#include "files/EncodingChoice.h"
#include "files/FailureDetail.h"
#include "files/FileFaults.h"
#include "files/ImportOffer.h"
#include "files/RecentFiles.h"
#include "files/RecoveryCommands.h"
#include "files/RecoveryStore.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/runtime/EventGuard.h"
#include "files/TabUnsafeCells.h"
#include "files/TransferCommands.h"
#include "files/format/FileKind.h"
#include "platform/core/ProgramError.h"
#include "platform/controls/WaitCursor.h"
#include "platform/grid/FlexGrid.h"

#include <QFileInfo>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QScopeGuard>
#include <QStandardPaths>

#include <optional>

namespace {

const QString kOpenFilter = QStringLiteral(
    "Kontavo Fonaro 所有支持的格式|*.csv;*.tab|逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
const QString kSaveFilter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
const QString kTitlePrefix = QStringLiteral("通讯录---");
const QString kRecoverOption = QStringLiteral("--recover ");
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

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString tabSaveQuestion(int cells)
{
    return QStringLiteral("有 %1 个单元格含有制表符或换行，制表符分隔格式无法原样保存，重新打开时这些联系人的内容会错位。仍然保存吗？")
        .arg(cells);
}

} // namespace

// Unsaved work: every change goes into this window's recovery store, which
// empties whenever the list equals its file again; what a window that died
// left is offered before the start-up open. Lists opened or saved go first
// in the recent files.
void frmMain::createRecovery()
{
    recovery = new RecoveryCommands(*MSFlexGrid1, m_runtime, RecoveryStore::defaultFolder(), this);
    static QSettings settings(QStringLiteral("Kontavo"), QStringLiteral("Fonaro"));
    recentFiles = new RecentFiles(settings, m_runtime, this);
    connect(history, &ListHistory::matchesFile, recovery, [this] {
        recovery->listMatchesFile(listFile.fileName());
        // The command that made the list clean names its file once it ends.
        QTimer::singleShot(0, recovery, [this] {
            recovery->listFileChanged(listFile.fileName());
            if (!listFile.fileName().isEmpty())
                recentFiles->add(listFile.fileName());
        });
    });
    connect(recovery, &RecoveryCommands::recovered, this, [this](const QString &file) {
        if (file.isEmpty())
            listFile.clear();
        else
            listFile.setFileName(file);
        setCaption(file.isEmpty() ? m_runtime.AppTitle() : kTitlePrefix + file);
        history->setModified();
        ShowPosition();
    });
    connect(recovery, &RecoveryCommands::statusMessage, StatusBar,
            [this](const QString &text) { StatusBar->setSimpleText(StatusBar->SimpleText() + QStringLiteral("  ") + text); });
    recentMenu = new QMenu(QStringLiteral("最近打开的文件(&R)"), this);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    recentMenu->menuAction()->setObjectName(QStringLiteral("recentMenu"));
    mnFile->insertMenu(mnSave, recentMenu);
    recentFiles->fillMenu(recentMenu);
    connect(recentMenu, &QMenu::aboutToShow, recentFiles, [this] { recentFiles->fillMenu(recentMenu); });
    connect(recentFiles, &RecentFiles::openRequested, this,
            [this](const QString &path) { openAsCommand(path); });
}

// Last step of Form_Load: offers what a window that died left, then opens the
// file the command line names, or asks.
void frmMain::StartupOpen()
{
    SaveCancelled = false;
    // The designed empty list is no change to keep.
    recovery->listMatchesFile({});
    const QString command = m_runtime.Command();
    if (command.startsWith(kRecoverOption)) {
        // A window started to take one of several recovered lists.
        if (recovery->recover(command.mid(kRecoverOption.size())))
            return;
    } else if (recovery->offerAbandoned()) {
        return; // the recovered list, not the file named, is the user's work
    }
    OpenFileName = pathFromCommandLine(command);
    mnOpen_Click();
}

// Replaces the contacts by those of a CSV or TAB file. Once a list is on
// screen, the user is first asked whether to save it, as on closing. The
// grid is emptied only once the file's bytes are in hand: a mistyped name, a
// missing or an unreadable file, or memory running out leave the list as it
// was. The name to open is used once, however the command ends.
void frmMain::mnOpen_Click()
{
    const auto clearName = qScopeGuard([this] { OpenFileName.clear(); });
    if (m_shown && !AskToSave())
        return;
    if (OpenFileName.isEmpty()) {
        dlg1.setFilter(kOpenFilter);
        if (dlg1.FileName().isEmpty()) {
            const QString lastFolder = recentFiles->lastFolder();
            dlg1.setInitDir(listFile.folder(lastFolder.isEmpty() ? documentsFolder() : lastFolder));
        }
        dlg1.ShowOpen();
        OpenFileName = dlg1.FileName();
        if (OpenFileName.isEmpty())
            return;
    }
    FlexGrid *grid = MSFlexGrid1;
    WaitCursor waitCursor(m_runtime);
    listFile.gridRefilled = false;
    const QString path = OpenFileName;
    const bool opened = trapFailures(
        [&] {
            SettleBeforeRowsMove();
            grid->setHighLight(0);
            UnSelect();
            const FileKind kind = fileKindOf(OpenFileName);
            if (kind == FileKind::None) {
                const QString reason = QStringLiteral("只能打开名字以 .csv 或 .tab 结尾的文件");
                m_runtime.MsgBox(QStringLiteral("不支持的文件格式！"), MsgBoxStyle::OkOnly, {},
                                 failureDetail(OpenFileName, reason));
                throw ProgramError(ProgramError::FileError, reason);
            }
            if (!m_runtime.FileExists(OpenFileName)) {
                const QString reason = QStringLiteral("没有这个文件，或它不是普通文件");
                m_runtime.MsgBox(QStringLiteral("文件不存在！"), MsgBoxStyle::Critical, {}, failureDetail(OpenFileName, reason));
                throw ProgramError(ProgramError::FileError, reason);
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
            listFile.setFileName(OpenFileName);
        },
        [&](const QString &reason) {
            waitCursor.restore();
            m_runtime.MsgBox(QStringLiteral("文件打开错误！"), MsgBoxStyle::Critical, {},
                             failureDetail(OpenFileName, failureReason(reason, OpenFileName,
                                                                       QStringLiteral("文件未能完整读出：它在一条记录的中间结束，或读到的内容不完整"))));
            grid->setHighLight(1);
            // What is in the grid now came from this file, but not all of it:
            // the title says where it came from, and Save has no file to
            // replace by a mere Enter.
            if (listFile.gridRefilled) {
                setCaption(kTitlePrefix + OpenFileName);
                listFile.clear();
            }
        });
    // Another program's contacts opened by mistake: 导入 reads them, into a
    // list of their own.
    waitCursor.restore();
    if (ImportOffer(m_runtime).ask(path, !opened))
        transfers->importFile(path, [this] { StartNewList(); });
}

// Writes every contact to a file chosen in the dialog. The file on disk is
// replaced only by a complete write, and the title names a file only once
// it has been written.
void frmMain::mnSave_Click()
{
    // The title must not be overwritten later by a choice that ends, and the
    // edit belongs in the file.
    SettleBeforeRowsMove();
    dlg1.setFilter(kSaveFilter);
    // Starts at the list's own file, so Enter saves it in place; a list of no
    // file of its own starts with no name.
    dlg1.setFileName(listFile.fileName());
    dlg1.setInitDir(documentsFolder());
    dlg1.setReplaceWithoutAsking(listFile.fileName());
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
    const bool tab = fileKindOf(fileName) == FileKind::Tab;
    FlexGrid *grid = MSFlexGrid1;
    std::optional<WaitCursor> waitCursor;
    bool declined = false;
    bool positionSaved = false;
    const bool written = trapFailures(
        [&] {
            // The TAB format has no way to hold a Tab or a line end inside a
            // cell: the user decides whether such a list is written all the same.
            if (tab) {
                const int unsafe = tabUnsafeCellCount(*grid);
                if (unsafe > 0) {
                    // No is the default: a hasty Enter must not write a file
                    // that reads back shifted.
                    const int answer = m_runtime.MsgBox(tabSaveQuestion(unsafe),
                                                        MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation
                                                            | MsgBoxStyle::DefaultButton2,
                                                        m_runtime.AppTitle());
                    if (answer != MsgBoxResult::Yes) {
                        declined = true;
                        return;
                    }
                }
            }
            waitCursor.emplace(m_runtime);
            grid->setHighLight(0);
            GridStatusSave();
            positionSaved = true;
            UnSelect();
            // The writers read the rows, not the selection: the cursor goes
            // to the first contact cell (the position display follows it)
            // without selecting the block.
            if (grid->Rows() > grid->FixedRows()) {
                grid->setRow(1);
                grid->setCol(1);
            }
            if (tab)
                WriteTabRows(fileName);
            else
                WriteCsvRows(fileName);
        },
        [&](const QString &reason) {
            // The cursor and the view go back to where they were, as after a
            // save that completed.
            if (positionSaved)
                GridStatusRestore();
            m_runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical, {},
                             failureDetail(fileName, failureReason(reason, fileName, QStringLiteral("文件未能完整写入"))));
            waitCursor.reset();
            grid->setHighLight(1);
            SaveCancelled = true;
        });
    if (declined) {
        SaveCancelled = true;
        return;
    }
    if (!written)
        return;
    setCaption(kTitlePrefix + fileName);
    listFile.setFileName(fileName);
    encodings->written(fileName);
    GridStatusRestore();
    waitCursor.reset();
    grid->setHighLight(1);
    SaveCancelled = false;
    history->setClean(); // the list as in the file
}

// Save always asks for a name, so Save As is the same command.
void frmMain::mnSaveAs_Click()
{
    mnSave_Click();
}

// Opens a file named by a feature (a recent file, a reopen in another
// encoding) as the Open command does with that name preset.
void frmMain::openAsCommand(const QString &path)
{
    runListCommand(*history, m_runtime, [&] {
        OpenFileName = path;
        mnOpen_Click();
    });
}
