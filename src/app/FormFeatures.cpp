// The features the window owns beyond its design, each given only what it
// needs, and wired to the window's menus and events.
#include "app/frmMain.h"

#include "app/SessionEnd.h"
#include "editing/EditCommands.h"
#include "editing/ListHistory.h"
#include "files/FileDrop.h"
#include "files/TransferCommands.h"
#include "find/FindController.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"
#include "rows/ContactList.h"

#include <QAction>
#include <QMenu>

#include <utility>

void frmMain::createFeatures()
{
    contacts = std::make_unique<ContactList>(*MSFlexGrid1, [this] { ShowPosition(); });

    history = new ListHistory(*contacts, this);
    connect(history, &ListHistory::canUndoChanged, mnUndo, &QAction::setEnabled);
    connect(history, &ListHistory::canRedoChanged, mnRedo, &QAction::setEnabled);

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
    for (const auto &[action, command] : editMenu) {
        connect(action, &QAction::triggered, editCommands,
                [this, command] { guardEvent(m_runtime, [&] { (editCommands->*command)(); }); });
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

    transfers = new TransferCommands(*this, *contacts, *history, *StatusBar, m_runtime,
                                     [this] { SettleBeforeRowsMove(); });
    connect(mnImport, &QAction::triggered, transfers,
            [this] { guardEvent(m_runtime, [this] { transfers->importContacts(); }); });
    connect(mnExport, &QAction::triggered, transfers,
            [this] { guardEvent(m_runtime, [this] { transfers->exportContacts(); }); });

    // A dropped file opens as Open does with that name preset.
    fileDrop = new FileDrop(*this, m_runtime, [this](const QString &path) {
        OpenFileName = path;
        mnOpen_Click();
        if (isVisible())
            MSFlexGrid1->SetFocus();
    });

    sessionEnd = new SessionEnd(
        [this] {
            bool cancel = false;
            Form_QueryUnload(cancel, 0);
            return !cancel;
        },
        this);
}
