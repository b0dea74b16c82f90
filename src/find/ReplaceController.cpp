#include "find/ReplaceController.h"

#include "app/frmMain.h"
#include "editing/ListHistory.h"
#include "find/FindBar.h"
#include "find/FindController.h"
#include "find/model/TextReplace.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <new>

ReplaceController::ReplaceController(frmMain &form, FindController &finder, Runtime &runtime)
    : QObject(&form), m_form(form), m_finder(finder), m_runtime(runtime)
{
    m_replace = new QAction(QStringLiteral("替换...(&H)"), this);
    m_replace->setObjectName(QStringLiteral("mnReplace"));
    m_replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(m_replace, &QAction::triggered, this, [this] { guardEvent(m_runtime, [this] { openReplace(); }); });

    FindBar &bar = finder.bar();
    m_panel = new QWidget(&bar);
    m_panel->setObjectName(QStringLiteral("replacePanel"));
    auto *layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("替换为："), m_panel);
    m_replacement = new QLineEdit(m_panel);
    m_replacement->setObjectName(QStringLiteral("replaceText"));
    caption->setBuddy(m_replacement);
    // As the find field: the status bar's height, a thin frame.
    m_replacement->setFrame(false);
    m_replacement->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); padding: 0 2px; }"));
    m_replacement->setFixedWidth(m_replacement->fontMetrics().averageCharWidth() * 14 + 8);
    auto *one = new QPushButton(QStringLiteral("替换"), m_panel);
    one->setObjectName(QStringLiteral("replaceButton"));
    auto *all = new QPushButton(QStringLiteral("全部替换"), m_panel);
    all->setObjectName(QStringLiteral("replaceAllButton"));
    for (QPushButton *button : {one, all}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    layout->addWidget(caption);
    layout->addWidget(m_replacement);
    layout->addWidget(one);
    layout->addWidget(all);
    if (QLayout *barLayout = bar.layout())
        barLayout->addWidget(m_panel);
    m_panel->hide();

    connect(one, &QPushButton::clicked, this, [this] { guardEvent(m_runtime, [this] { replaceCurrent(); }); });
    connect(all, &QPushButton::clicked, this, [this] { guardEvent(m_runtime, [this] { replaceAll(); }); });
    // Enter in the replacement field replaces the current match.
    connect(m_replacement, &QLineEdit::returnPressed, this,
            [this] { guardEvent(m_runtime, [this] { replaceCurrent(); }); });
    // Find alone (Ctrl+F) shows the bar without the replacement.
    connect(finder.findAction(), &QAction::triggered, m_panel, &QWidget::hide);
}

QComboBox *ReplaceController::scopeBox() const
{
    return m_finder.bar().scopeBox();
}

QString ReplaceController::query() const
{
    return m_finder.bar().text();
}

QString ReplaceController::replacement() const
{
    return m_replacement->text();
}

void ReplaceController::showResult(const QString &text)
{
    m_finder.bar().setStatus(text);
}

void ReplaceController::openReplace()
{
    m_finder.openFind();
    m_panel->show();
    // A query already typed: straight to the replacement.
    if (!query().isEmpty()) {
        m_replacement->setFocus();
        m_replacement->selectAll();
    }
}

void ReplaceController::replaceCurrent()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    const QString wanted = query();
    if (wanted.isEmpty()) {
        m_finder.openFind();
        return;
    }
    const int row = grid.Row();
    const int col = grid.Col();
    // 当前列 and 选定区域 keep 替换 to their cells as they keep find and
    // 全部替换: the current cell is replaced in only when the place holds it.
    if (m_finder.scope().contains(row, col) && row >= grid.FixedRows() && col >= grid.FixedCols()
        && grid.isRowShown(row) && TextReplace::contains(grid.cellView(row, col), wanted)) {
        const QString changed = TextReplace::replaceAll(grid.cellView(row, col), wanted, replacement());
        m_form.history->commitCellText(row, col, changed);
    }
    m_finder.findNext();
}

int ReplaceController::replaceAll()
{
    m_form.SettleBeforeRowsMove();
    FlexGrid &grid = *m_form.MSFlexGrid1;
    const QString wanted = query();
    if (wanted.isEmpty() || grid.Rows() <= grid.FixedRows()) {
        showResult(QStringLiteral("未找到"));
        return 0;
    }
    const FindScope scope = m_finder.scope();
    const FindScope::Block place =
        scope.bounds({grid.FixedRows(), grid.FixedCols(), grid.Rows() - 1, grid.Cols() - 1});
    if (place.isEmpty()) {
        showResult(QStringLiteral("未找到"));
        return 0;
    }
    const QString with = replacement();
    int cells = 0;
    try {
        std::unique_ptr<RowsChange> change = m_form.history->beginRowsChange(QStringLiteral("全部替换"));
        for (int r = grid.nextShownRow(place.top); r <= place.bottom; r = grid.nextShownRow(r + 1)) {
            bool touched = false;
            for (int c = place.left; c <= place.right; ++c) {
                if (!scope.fillsBounds() && !scope.contains(r, c))
                    continue;
                const QStringView cell = grid.cellView(r, c);
                if (cell.isEmpty() || !TextReplace::contains(cell, wanted))
                    continue;
                const QString changed = TextReplace::replaceAll(cell, wanted, with);
                if (changed == cell)
                    continue;
                if (!touched) {
                    change->touch(r);
                    touched = true;
                }
                grid.setTextMatrix(r, c, changed);
                ++cells;
            }
        }
        m_form.history->finishRowsChange(std::move(change));
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
        return 0;
    }
    const QString result = cells == 0 ? QStringLiteral("未找到") : QStringLiteral("已替换 %1 个单元格").arg(cells);
    showResult(result);
    m_form.StatusBar->setSimpleText(result);
    return cells;
}
