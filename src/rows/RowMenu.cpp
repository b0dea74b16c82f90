#include "rows/RowMenu.h"

#include <QAction>
#include <QMenu>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QList<QKeySequence> &keys,
                 std::function<void()> run)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    // The keys work wherever the focus is in the window, as the buttons do.
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

} // namespace

RowMenu::RowMenu(QMenu *editMenu, Commands commands, QObject *parent)
    : QObject(parent), m_commands(std::move(commands))
{
    editMenu->addSeparator();
    m_add = addItem(editMenu, "mnAddRow", QStringLiteral("添加行(&I)"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
                    [this] { m_commands.add(); });
    m_delete = addItem(editMenu, "mnDeleteRow", QStringLiteral("删除行(&L)"),
                       {QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                       [this] { m_commands.remove(); });
    m_copy = addItem(editMenu, "mnCopyRow", QStringLiteral("复制行(&W)"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
                     [this] { m_commands.copy(); });
    editMenu->addSeparator();
    m_sort = addItem(editMenu, "mnSortChoose", QStringLiteral("排序...(&O)"),
                     {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)}, [this] { m_commands.chooseSortColumn(); });
    m_ascending = addItem(editMenu, "mnSortAscending", QStringLiteral("按当前列升序(&A)"),
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
                          [this] { m_commands.sortByCurrentColumn(false); });
    m_descending = addItem(editMenu, "mnSortDescending", QStringLiteral("按当前列降序(&Z)"),
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
                           [this] { m_commands.sortByCurrentColumn(true); });
}
