#include "find/FindController.h"

#include "find/FindBar.h"
#include "find/model/FindSession.h"
#include "find/model/PinyinCache.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridAccessible.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace {

const QString notFoundText = QStringLiteral("未找到");
const QString searchingText = QStringLiteral("正在查找...");

} // namespace

FindController::FindController(QWidget &window, FlexGrid &grid, StatusBarControl &statusBar, Runtime &runtime,
                               Hooks hooks)
    : QObject(&window)
    , m_window(window)
    , m_grid(grid)
    , m_runtime(runtime)
    , m_hooks(std::move(hooks))
    , m_bar(new FindBar(&statusBar))
    , m_session(new FindSession(grid, this))
{
    m_bar->hide();
    statusBar.addPermanentWidget(m_bar);

    m_find = addCommand(QStringLiteral("mnFind"), QStringLiteral("查找...(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
                        &FindController::openFind);
    m_findNext = addCommand(QStringLiteral("mnFindNext"), QStringLiteral("查找下一个(&N)"),
                            QKeySequence(Qt::Key_F3), &FindController::findNext);
    m_findPrevious = addCommand(QStringLiteral("mnFindPrevious"), QStringLiteral("查找上一个(&V)"),
                                QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindController::findPrevious);

    connect(m_bar, &FindBar::textEdited, this, [this](const QString &text) {
        guardEvent(m_runtime, [&] {
            if (text.isEmpty()) {
                m_session->cancel();
                m_bar->setStatus({});
            } else {
                // As the user types, the match may be the current cell itself.
                startFind(FindDirection::Next, true);
            }
        });
    });
    connect(m_bar, &FindBar::findRequested, this, [this](FindDirection direction) {
        guardEvent(m_runtime, [&] { startFind(direction, false); });
    });
    connect(m_bar, &FindBar::closeRequested, this, [this] { guardEvent(m_runtime, [this] { closeFind(); }); });
    connect(m_session, &FindSession::found, this, [this](int row, int col) {
        guardEvent(m_runtime, [&] { showFound(row, col); });
    });
    connect(m_session, &FindSession::notFound, this, [this] { m_bar->setStatus(notFoundText); });
}

// Window shortcuts, so they work wherever the focus is in the window: on the
// grid, in the cell editor or in the find bar.
QAction *FindController::addCommand(const QString &name, const QString &caption, const QKeySequence &shortcut,
                                    void (FindController::*handler)())
{
    auto *action = new QAction(caption, &m_window);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, handler] { guardEvent(m_runtime, [&] { (this->*handler)(); }); });
    m_window.addAction(action);
    return action;
}

void FindController::openFind()
{
    // An open edit is written first, so the find sees the cell as the user
    // left it and moving to a match cannot take the focus back to the grid.
    if (m_hooks.commitOpenEdit)
        m_hooks.commitOpenEdit();
    if (!m_bar->isVisible())
        m_block = {};
    takeSelection();
    m_bar->open();
}

void FindController::findNext()
{
    startFind(FindDirection::Next, false);
}

void FindController::findPrevious()
{
    startFind(FindDirection::Previous, false);
}

void FindController::closeFind()
{
    m_session->cancel();
    m_bar->setStatus({});
    m_bar->hide();
    m_block = {};
    m_grid.SetFocus();
}

void FindController::takeSelection()
{
    const FindScope::Block selected = FindScope::blockOf(m_grid.Row(), m_grid.Col(), m_grid.RowSel(), m_grid.ColSel());
    if (m_block.isEmpty() || selected.top != selected.bottom || selected.left != selected.right)
        m_block = selected;
}

FindScope FindController::scope()
{
    takeSelection();
    switch (m_bar->scopePlace()) {
    case FindScope::CurrentColumn:
        // From the number column, the first contact column is the current one.
        return FindScope::column(std::max(m_grid.FixedCols(), m_grid.Col()));
    case FindScope::Selection:
        return FindScope::blocks({m_block});
    case FindScope::Everywhere:
        break;
    }
    return {};
}

void FindController::startFind(FindDirection direction, bool includeCurrent)
{
    if (m_bar->text().isEmpty()) {
        openFind(); // nothing to look for yet: ask for it
        return;
    }
    const FindScope where = scope();
    m_bar->show();
    m_bar->setStatus({});
    m_session->begin(FindPattern(m_bar->text(), &PinyinCache::shared()), {m_grid.Row(), m_grid.Col()}, direction,
                     includeCurrent, where);
    if (m_session->isRunning())
        m_bar->setStatus(searchingText);
}

void FindController::showFound(int row, int col)
{
    m_bar->setStatus({});
    // A find never picks the sort column: a pending choice ends as its
    // cancel button would end it.
    if (m_hooks.endColumnChoice)
        m_hooks.endColumnChoice();
    // The move raises RowColChange, which updates the status bar and commits
    // an open edit; that takes the focus to the grid, and a user typing in
    // the find bar keeps it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    m_grid.setCurrentCell(row, col, false);
    m_grid.scrollCurrentCellIntoView();
    if (focus == m_bar->lineEdit() && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    // A reader hears the cell found, though the typing goes on in the bar.
    if (!m_grid.hasFocus())
        GridAccessible::pointAtCell(&m_grid, row, col);
}
