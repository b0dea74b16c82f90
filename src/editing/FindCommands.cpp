// Find: the find bar, F3 and Shift+F3, and moving the cursor to a match.
#include "app/frmMain.h"

#include "editing/FindBar.h"
#include "editing/find/FindSession.h"
#include "editing/find/PinyinCache.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridAccessible.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString notFoundText = QStringLiteral("未找到");
const QString searchingText = QStringLiteral("正在查找...");

} // namespace

void frmMain::createFind()
{
    findBar = new FindBar(StatusBar);
    findBar->hide();
    StatusBar->addPermanentWidget(findBar);
    findSession = new FindSession(*MSFlexGrid1, this);

    // Window shortcuts, so they work wherever the focus is in the window: on
    // the grid, in the cell editor or in the find bar.
    auto addCommand = [this](const QString &name, const QString &caption, const QKeySequence &shortcut,
                             void (frmMain::*handler)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { guardEvent(m_runtime, [&] { (this->*handler)(); }); });
        addAction(action);
        return action;
    };
    mnFind = addCommand(QStringLiteral("mnFind"), QStringLiteral("查找...(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
                        &frmMain::mnFind_Click);
    mnFindNext = addCommand(QStringLiteral("mnFindNext"), QStringLiteral("查找下一个(&N)"), QKeySequence(Qt::Key_F3),
                            &frmMain::FindNext);
    mnFindPrevious = addCommand(QStringLiteral("mnFindPrevious"), QStringLiteral("查找上一个(&V)"),
                                QKeySequence(Qt::SHIFT | Qt::Key_F3), &frmMain::FindPrevious);

    connect(findBar, &FindBar::textEdited, this, [this](const QString &text) {
        guardEvent(m_runtime, [&] {
            if (text.isEmpty()) {
                findSession->cancel();
                findBar->setStatus({});
            } else {
                // As the user types, the match may be the current cell itself.
                StartFind(FindDirection::Next, true);
            }
        });
    });
    connect(findBar, &FindBar::findRequested, this, [this](FindDirection direction) {
        guardEvent(m_runtime, [&] { StartFind(direction, false); });
    });
    connect(findBar, &FindBar::closeRequested, this, [this] { guardEvent(m_runtime, [this] { CloseFind(); }); });
    connect(findSession, &FindSession::found, this, [this](int row, int col) {
        guardEvent(m_runtime, [&] { ShowFound(row, col); });
    });
    connect(findSession, &FindSession::notFound, this, [this] { findBar->setStatus(notFoundText); });
}

void frmMain::mnFind_Click()
{
    // An open edit is written first, so the find sees the cell as the user
    // left it and moving to a match cannot take the focus back to the grid.
    if (Text1->Visible()) {
        int keyAscii = CharCode::Return;
        Text1_KeyPress(keyAscii);
    }
    findBar->open();
}

void frmMain::FindNext()
{
    StartFind(FindDirection::Next, false);
}

void frmMain::FindPrevious()
{
    StartFind(FindDirection::Previous, false);
}

void frmMain::CloseFind()
{
    findSession->cancel();
    findBar->setStatus({});
    findBar->hide();
    MSFlexGrid1->SetFocus();
}

void frmMain::StartFind(FindDirection direction, bool includeCurrent)
{
    if (findBar->text().isEmpty()) {
        mnFind_Click(); // nothing to look for yet: ask for it
        return;
    }
    findBar->show();
    findBar->setStatus({});
    findSession->begin(FindPattern(findBar->text(), &PinyinCache::shared()),
                       {MSFlexGrid1->Row(), MSFlexGrid1->Col()}, direction, includeCurrent);
    if (findSession->isRunning())
        findBar->setStatus(searchingText);
}

void frmMain::ShowFound(int row, int col)
{
    findBar->setStatus({});
    // A find never picks the sort column: a pending choice ends as its
    // cancel button would end it.
    if (SortPending == 1)
        PreSort();
    // The move raises RowColChange, which updates the status bar and commits
    // an open edit; that takes the focus to the grid, and a user typing in
    // the find bar keeps it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    MSFlexGrid1->setCurrentCell(row, col, false);
    MSFlexGrid1->scrollCurrentCellIntoView();
    // A reader hears the cell found, though the typing goes on in the bar.
    if (!MSFlexGrid1->hasFocus())
        GridAccessible::pointAtCell(MSFlexGrid1, row, col);
    if (focus == findBar->lineEdit() && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}
