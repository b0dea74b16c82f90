#include "sync/SyncSetup.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "files/format/FileKind.h"
#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/Runtime.h"
#include "rows/ContactList.h"
#include "sync/SyncCommands.h"
#include "sync/SyncListStep.h"

#include <QApplication>
#include <QTimer>

#include <new>

SyncCommands *installSyncCommands(frmMain &form, Runtime &runtime)
{
    SyncListAccess list;
    list.listFile = [&form] { return form.listFile.fileName(); };
    list.rows = [&form] {
        const FlexGrid &grid = *form.MSFlexGrid1;
        std::vector<PackedRow> rows;
        rows.reserve(size_t(std::max(grid.Rows() - 1, 0)));
        for (int r = 1; r < grid.Rows(); ++r)
            rows.push_back(grid.bodyRow(r));
        return rows;
    };
    list.apply = [&form](const SyncOutcome &outcome) {
        form.SettleBeforeRowsMove();
        applySyncToList(*form.contacts, *form.history, outcome);
    };
    // The list goes back into its own file, as Save writes it, so the file
    // and the sync state agree.
    list.save = [&form, &runtime] {
        form.SettleBeforeRowsMove();
        const QString file = form.listFile.fileName();
        try {
            if (fileKindOf(file) == FileKind::Tab)
                form.WriteTabRows(file);
            else
                form.WriteCsvRows(file);
        } catch (const ProgramError &) {
            runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical);
            return false;
        } catch (const std::bad_alloc &) {
            runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
            return false;
        }
        form.history->setClean();
        return true;
    };
    list.runCommand = [&form](const std::function<void()> &command) {
        if (form.history->isCommandRunning()) {
            QApplication::beep();
            return;
        }
        const ListHistory::CommandScope running(*form.history);
        command();
    };
    auto *commands = new SyncCommands(runtime, std::move(list), &form, form.StatusBar, &form);
    commands->addTo(form.mnFile, form.mnExit);
    // Another list in the window: the status bar tells when it was synced.
    // Looked at once the command that brought it has ended and named its file.
    QObject::connect(form.history, &ListHistory::listChanged, commands, [&form, commands] {
        QTimer::singleShot(0, commands, [&form, commands] { commands->showStateOf(form.listFile.fileName()); });
    });
    return commands;
}
