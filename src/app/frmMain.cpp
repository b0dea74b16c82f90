#include "app/frmMain.h"

#include "editing/GridContextMenu.h"
#include "editing/ListCommand.h"
#include "editing/ListHistory.h"
#include "files/EncodingChoice.h"
#include "files/PrintCommands.h"
#include "find/FilterController.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "find/ReplaceController.h"
#include "files/RecoveryCommands.h"
#include "rows/ContactList.h"
#include "rows/ContactRowCommands.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>

namespace {

// A slot that runs one of the window's handlers with the signal's arguments
// (references stay references, so a KeyPress handler can swallow the key),
// under guardEvent: an error no handler trapped becomes a message box instead
// of escaping into the Qt event loop.
template<typename... Args>
auto guarded(frmMain *form, Runtime &runtime, void (frmMain::*handler)(Args...))
{
    return [form, &runtime, handler](Args... args) {
        guardEvent(runtime, [&] { (form->*handler)(args...); });
    };
}

// The same for a command that changes the list: refused while another such
// command runs (its question, dialog or DoEvents is processing events).
template<typename... Args>
auto guardedCommand(frmMain *form, Runtime &runtime, void (frmMain::*handler)(Args...))
{
    return [form, &runtime, handler](Args... args) {
        runListCommand(*form->history, runtime, [&] { (form->*handler)(args...); });
    };
}

} // namespace

frmMain::frmMain(Runtime &runtime, QWidget *parent)
    : Form(runtime, parent), dlg1(runtime)
{
    setObjectName(QStringLiteral("frmMain"));
    setCaption(m_runtime.AppTitle());
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fonaro-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    createMenus();
    setClientSize(10080, 6450);
    createControls();
    connectEvents();
    createFeatures();
    createGridHabits();
}

void frmMain::createGridHabits()
{
    // The find bar takes the 筛选 toggle first, then the replacement.
    filter = new FilterController(*this, m_runtime);
    filter->findText = [this] { return finder ? finder->bar().text() : QString(); };
    filter->attachToFindBar(finder->bar());
    replacer = new ReplaceController(*this, *finder, m_runtime);
    // Right after the find commands.
    const QList<QAction *> edit = mnEdit->actions();
    const qsizetype afterFind = edit.indexOf(finder->findPreviousAction()) + 1;
    if (afterFind > 0 && afterFind < edit.size())
        mnEdit->insertAction(edit[afterFind], replacer->replaceAction());
    else
        mnEdit->addAction(replacer->replaceAction());
    contactRows = new ContactRowCommands(*this, m_runtime);
    mnEdit->addSeparator();
    mnEdit->addActions({contactRows->insertAction(), contactRows->deleteSelectedAction()});
    mnEdit->addActions({filter->filterAction(), filter->showAllAction()});
    gridMenu = new GridContextMenu(*this, m_runtime, *contactRows);
    printing = new PrintCommands(*this, m_runtime);
    // The last file commands, just before 退出.
    mnFile->insertActions(mnExit, {printing->printAction(), printing->previewAction(), printing->pdfAction()});
}

frmMain::~frmMain()
{
    // The history's steps refer to the contact list, and the recovery store
    // watches the grid's cells: they go before the controls.
    delete recovery;
    delete history;
}

void frmMain::createControls()
{
    QWidget *client = clientArea();
    const TwipScale scale = twipScale();

    MSFlexGrid1 = new FlexGrid(client, scale);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setAccessibleName(QStringLiteral("联系人"));
    MSFlexGrid1->Move(240, 240, 9375, 5295);

    Text1 = new TextBox(client, scale);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(MSFlexGrid1->font());
    Text1->setText(QStringLiteral("Text1"));
    Text1->Move(1320, 0, 1455, 270);

    auto *first = new CommandButton(client, scale, 0);
    first->setObjectName(QStringLiteral("Command1_0"));
    first->setCaption(QStringLiteral("Command1"));
    first->Move(240, 5560, 1335, 375);
    Command1.push_back(first);

    StatusBar = new StatusBarControl(client, scale);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    dockBottom(StatusBar, 255);

    // Tab order as designed: the grid first, then the editor, the buttons, the status bar.
    setTabOrder(MSFlexGrid1, Text1);
    setTabOrder(Text1, first);
}

void frmMain::createMenus()
{
    auto addItem = [this](QMenu *menu, const QString &name, const QString &caption,
                          const QKeySequence &shortcut, void (frmMain::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (handler) // otherwise connected to the feature that owns the command
            connect(action, &QAction::triggered, this, guardedCommand(this, m_runtime, handler));
        return action;
    };

    mnFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    mnNew = addItem(mnFile, QStringLiteral("mnNew"), QStringLiteral("新建...(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N), &frmMain::mnNew_Click);
    mnOpen = addItem(mnFile, QStringLiteral("mnOpen"), QStringLiteral("打开...(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O), &frmMain::mnOpen_Click);
    mnSave = addItem(mnFile, QStringLiteral("mnSave"), QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), &frmMain::mnSave_Click);
    mnSaveAs = addItem(mnFile, QStringLiteral("mnSaveAs"), QStringLiteral("另存为...(&A)"), {}, &frmMain::mnSaveAs_Click);
    mnImport = addItem(mnFile, QStringLiteral("mnImport"), QStringLiteral("导入...(&I)"), {}, nullptr);
    mnExport = addItem(mnFile, QStringLiteral("mnExport"), QStringLiteral("导出...(&E)"), {}, nullptr);
    mnExit = addItem(mnFile, QStringLiteral("mnExit"), QStringLiteral("退出(&X)"), {}, &frmMain::mnExit_Click);

    mnEdit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnUndo = addItem(mnEdit, QStringLiteral("mnUndo"), QStringLiteral("撤销(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr);
    mnRedo = addItem(mnEdit, QStringLiteral("mnRedo"), QStringLiteral("重做(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Y), nullptr);
    mnRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnEdit->addSeparator();
    mnCut = addItem(mnEdit, QStringLiteral("mnCut"), QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), nullptr);
    mnCopy = addItem(mnEdit, QStringLiteral("mnCopy"), QStringLiteral("复制(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    mnPaste = addItem(mnEdit, QStringLiteral("mnPaste"), QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), nullptr);
    mnClear = addItem(mnEdit, QStringLiteral("mnClear"), QStringLiteral("删除内容(&D)"), QKeySequence(Qt::Key_Delete), nullptr);
    mnEdit->addSeparator();
    mnUndo->setEnabled(false);
    mnRedo->setEnabled(false);

    mnHelp = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnAbout = addItem(mnHelp, QStringLiteral("mnAbout"), QStringLiteral("关于(&A)"), {}, &frmMain::mnAbout_Click);
}

void frmMain::connectEvents()
{
    connect(MSFlexGrid1, &FlexGrid::RowColChange, this, guarded(this, m_runtime, &frmMain::MSFlexGrid1_RowColChange));
    connect(MSFlexGrid1, &FlexGrid::KeyDown, this, guarded(this, m_runtime, &frmMain::MSFlexGrid1_KeyDown));
    connect(MSFlexGrid1, &FlexGrid::KeyPress, this, guarded(this, m_runtime, &frmMain::MSFlexGrid1_KeyPress));
    connect(MSFlexGrid1, &FlexGrid::DblClick, this, guarded(this, m_runtime, &frmMain::MSFlexGrid1_DblClick));
    connect(Text1, &TextBox::KeyDown, this, guarded(this, m_runtime, &frmMain::Text1_KeyDown));
    connect(Text1, &TextBox::KeyPress, this, guarded(this, m_runtime, &frmMain::Text1_KeyPress));
    MSFlexGrid1->setCompositionEditor(Text1);
    connect(MSFlexGrid1, &FlexGrid::CompositionStart, this, guarded(this, m_runtime, &frmMain::MSFlexGrid1_CompositionStart));
    connect(MSFlexGrid1, &FlexGrid::HeaderClick, this, guardedCommand(this, m_runtime, &frmMain::MSFlexGrid1_HeaderClick));
    connect(Text1, &TextBox::CompositionCancelled, this, guarded(this, m_runtime, &frmMain::Text1_CompositionCancelled));
}

void frmMain::connectButton(CommandButton *button)
{
    connect(button, &CommandButton::Click, this, guardedCommand(this, m_runtime, &frmMain::Command1_Click));
}

void frmMain::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        MSFlexGrid1->SetFocus();
        // Without a window manager nobody maximises the window nor draws a
        // frame: the area kept free for them goes to the window after all.
        QTimer::singleShot(0, this, [this] {
            if (WindowState() == 2 && frameGeometry() == geometry())
                fitWindowToScreen();
        });
    }
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    const QKeySequence pressed(event->keyCombination());
    for (QAction *action : findChildren<QAction *>()) {
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
            event->accept();
            action->trigger();
            return;
        }
    }
    for (QAction *menu : menuBar()->actions()) {
        if (!QKeySequence::mnemonic(menu->text()).isEmpty() && QKeySequence::mnemonic(menu->text()) == pressed) {
            event->accept();
            menuBar()->setActiveAction(menu);
            return;
        }
    }
    Form::keyPressEvent(event);
}
