#include "sync/SyncSetup.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "files/TabUnsafeCells.h"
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
    list.apply = [&form](const SyncOutcome &outcome, std::function<void(bool undone)> crossed) {
        form.SettleBeforeRowsMove();
        applySyncToList(*form.contacts, *form.history, outcome, std::move(crossed));
    };
    // The list goes back into its own file, as Save writes it, so the file
    // and the sync state agree.
    list.save = [&form]() -> QString {
        form.SettleBeforeRowsMove();
        const QString file = form.listFile.fileName();
        const bool tab = fileKindOf(file) == FileKind::Tab;
        try {
            // A TAB file cannot hold a Tab or a line break in a cell (a
            // card's note often has one): such a list is not written, so
            // the file never reads back shifted.
            if (tab) {
                if (const int unsafe = tabUnsafeCellCount(*form.MSFlexGrid1); unsafe > 0)
                    return QStringLiteral("有 %1 个单元格含有制表符或换行，制表符分隔格式无法原样保存。请把通讯录另存为 CSV 文件再同步。")
                        .arg(unsafe);
                form.WriteTabRows(file);
            } else {
                form.WriteCsvRows(file);
            }
        } catch (const ProgramError &) {
            return QStringLiteral("保存文件错误！");
        } catch (const std::bad_alloc &) {
            return QStringLiteral("内存不足");
        }
        form.history->setClean();
        return {};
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
