// The features the window owns beyond its design, each given only what it
// needs, and wired to the window's menus and events.
#include "app/frmMain.h"

#include "app/KeyboardRoute.h"
#include "app/SessionEnd.h"
#include "contacts/ContactTools.h"
#include "editing/EditCommands.h"
#include "editing/ListCommand.h"
#include "editing/ListHistory.h"
#include "files/EncodingChoice.h"
#include "files/FileDrop.h"
#include "files/ReopenWithEncoding.h"
#include "files/TransferCommands.h"
#include "find/FindController.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"
#include "rows/ContactList.h"
#include "sync/SyncSetup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

void frmMain::createFeatures()
{
    contacts = std::make_unique<ContactList>(*MSFlexGrid1, [this] { ShowPosition(); });

    history = new ListHistory(*contacts, this);
    connect(history, &ListHistory::canUndoChanged, mnUndo, &QAction::setEnabled);
    connect(history, &ListHistory::canRedoChanged, mnRedo, &QAction::setEnabled);
    // The history keeps a tenth of the memory at most: the user hears when
    // the oldest steps could no longer be kept.
    connect(history, &ListHistory::stepsForgotten, StatusBar, [this](int count) {
        StatusBar->setSimpleText(StatusBar->SimpleText()
                                 + QStringLiteral("  撤销记录占用内存过多，最早的 %1 步已无法撤销").arg(count));
    });

    editCommands = new EditCommands(*contacts, *Text1, *history, *StatusBar,
                                    {.settle = [this] { SettleBeforeRowsMove(); },
                                     .endColumnChoice =
                                         [this] {
                                             if (SortPending == 1)
                                                 PreSort();
                                         }},
                                    this);
    const std::pair<QAction *, void (EditCommands::*)()> editMenu[] = {
        {mnUndo, &EditCommands::undo}, {mnRedo, &EditCommands::redo},   {mnCut, &EditCommands::cut},
        {mnCopy, &EditCommands::copy}, {mnPaste, &EditCommands::paste}, {mnClear, &EditCommands::clear},
    };
    for (const auto &entry : editMenu) {
        const auto command = entry.second; // a lambda may not capture a structured binding (clang 14)
        connect(entry.first, &QAction::triggered, editCommands,
                [this, command] {
                    EditCommands *commands = editCommands;
                    runListCommand(*history, m_runtime, [commands, command] { (commands->*command)(); });
                });
    }

    finder = new FindController(*this, *MSFlexGrid1, *StatusBar, m_runtime,
                                {.commitOpenEdit =
                                     [this] {
                                         if (Text1->Visible()) {
                                             int keyAscii = CharCode::Return;
                                             Text1_KeyPress(keyAscii);
                                         }
                                     },
                                 .endColumnChoice =
                                     [this] {
                                         if (SortPending == 1)
                                             PreSort();
                                     }});
    // The find commands end the Edit menu, after its separator.
    mnEdit->addActions({finder->findAction(), finder->findNextAction(), finder->findPreviousAction()});
    // The row commands, the sorts and F6, after the find commands.
    addKeyboardRoute(*this, m_runtime);

    transfers = new TransferCommands(*this, *contacts, *history, *StatusBar, m_runtime,
                                     [this] { SettleBeforeRowsMove(); });
    connect(mnImport, &QAction::triggered, transfers,
            [this] { runListCommand(*history, m_runtime, [this] { transfers->importContacts(); }); });
    connect(mnExport, &QAction::triggered, transfers,
            [this] { runListCommand(*history, m_runtime, [this] { transfers->exportContacts(); }); });

    contactTools = new ContactTools(*this, *menuBar(), mnHelp->menuAction(), *contacts, *history, *StatusBar,
                                    m_runtime, [this] { SettleBeforeRowsMove(); });
    transfers->setImportNote([this](int firstNewRow) { return contactTools->importNote(firstNewRow); });

    // A dropped file opens as Open does with that name preset; one dropped
    // while another command runs waits until it has ended.
    auto openDropped = std::make_shared<std::function<void(const QString &)>>();
    *openDropped = [this, later = std::weak_ptr(openDropped)](const QString &path) {
        if (history->isCommandRunning()) {
            QTimer::singleShot(100, this, [this, later, path] {
                if (const auto open = later.lock())
                    guardEvent(m_runtime, [&] { (*open)(path); });
            });
            return;
        }
        const ListHistory::CommandScope running(*history);
        OpenFileName = path;
        mnOpen_Click();
        if (isVisible())
            MSFlexGrid1->SetFocus();
    };
    fileDrop = new FileDrop(*this, m_runtime, [openDropped](const QString &path) { (*openDropped)(path); });

    createRecovery();

    // After the recent files: the list's file read again in another encoding.
    encodings = std::make_unique<EncodingChoice>();
    reopenWithEncoding = new ReopenWithEncoding(
        *mnFile, mnSave, *encodings,
        {.listFile =
             [this] {
                 if (!listFile.fileName().isEmpty())
                     return listFile.fileName();
                 // A read that stopped partway (a file read in the wrong
                 // encoding often does) leaves the list without a file of
                 // its own, its title naming the file: that one is read again.
                 const QString last = encodings->lastReadPath();
                 return !last.isEmpty() && windowTitle().endsWith(last) ? last : QString();
             },
         .open =
             [this](const QString &path) { openAsCommand(path); }},
        this);

    // 文件 → 同步...: two-way sync with a CardDAV address book.
    syncCommands = installSyncCommands(*this, m_runtime);

    sessionEnd = new SessionEnd(
        [this] {
            bool cancel = false;
            Form_QueryUnload(cancel, 0);
            return !cancel;
        },
        this);
}
