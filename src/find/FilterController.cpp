#include "find/FilterController.h"

#include "app/frmMain.h"
#include "find/model/FindPattern.h"
#include "find/model/PinyinCache.h"
#include "find/FilterDialog.h"
#include "find/FindBar.h"
#include "find/model/RowFilter.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <new>

FilterController::FilterController(frmMain &form, Runtime &runtime)
    : QObject(&form), m_form(form), m_runtime(runtime)
{
    m_filter = new QAction(QStringLiteral("筛选...(&S)"), this);
    m_filter->setObjectName(QStringLiteral("mnFilter"));
    m_filter->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(m_filter, &QAction::triggered, this, [this] { guardEvent(m_runtime, [this] { chooseAndFilter(); }); });
    m_showAll = new QAction(QStringLiteral("显示全部联系人(&Q)"), this);
    m_showAll->setObjectName(QStringLiteral("mnShowAll"));
    m_showAll->setEnabled(false);
    connect(m_showAll, &QAction::triggered, this, [this] { guardEvent(m_runtime, [this] { showAll(); }); });
}

void FilterController::chooseAndFilter()
{
    m_form.SettleBeforeRowsMove();
    const QStringList categories = RowFilter::categoriesInList(*m_form.MSFlexGrid1);
    FilterChoice choice{FilterChoice::Text, findText ? findText() : QString()};
    bool accepted = false;
    if (chooseFilter) {
        accepted = chooseFilter(choice, categories);
    } else {
        FilterDialog dialog(choice, categories, &m_form);
        accepted = dialog.exec() == QDialog::Accepted;
        choice = dialog.choice();
    }
    if (!accepted)
        return;
    if (choice.value.trimmed().isEmpty()) {
        showAll();
        return;
    }
    filterBy(choice);
}

bool FilterController::filterBy(const FilterChoice &choice)
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    std::vector<int> rows;
    try {
        rows = choice.kind == FilterChoice::Category
                   ? RowFilter::rowsInCategory(grid, choice.value)
                   : RowFilter::rowsMatching(grid, FindPattern(choice.value, &PinyinCache::shared()));
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
        return false;
    }
    if (rows.empty()) {
        m_form.ShowPosition();
        m_form.StatusBar->setSimpleText(m_form.StatusBar->SimpleText() + QStringLiteral("    没有符合条件的联系人"));
        return false;
    }
    // The selection starts afresh on the first shown contact.
    grid.setShownRows(std::move(rows));
    const int first = grid.nextShownRow(grid.FixedRows());
    grid.setCurrentCell(first, std::max(grid.FixedCols(), grid.Col()), false);
    grid.setTopRow(first);
    m_showAll->setEnabled(true);
    m_form.ShowPosition();
    return true;
}

void FilterController::attachToFindBar(FindBar &bar)
{
    m_toggle = new QToolButton(&bar);
    m_toggle->setObjectName(QStringLiteral("findFilterToggle"));
    m_toggle->setText(QStringLiteral("筛选"));
    m_toggle->setToolTip(QStringLiteral("只显示含有查找文字的联系人"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::TabFocus);
    if (QLayout *layout = bar.layout())
        layout->addWidget(m_toggle);
    FindBar *findBar = &bar;
    connect(m_toggle, &QToolButton::toggled, this, [this, findBar](bool on) {
        guardEvent(m_runtime, [&] {
            if (!on) {
                showAll();
                return;
            }
            m_form.SettleBeforeRowsMove();
            if (findBar->text().isEmpty() || !filterBy({FilterChoice::Text, findBar->text()})) {
                const QSignalBlocker blocker(m_toggle);
                m_toggle->setChecked(false);
            }
        });
    });
}

void FilterController::showAll()
{
    FlexGrid &grid = *m_form.MSFlexGrid1;
    grid.showAllRows();
    m_showAll->setEnabled(false);
    if (m_toggle) {
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(false);
    }
    grid.scrollCurrentCellIntoView();
    m_form.ShowPosition();
}

QString FilterController::statusText() const
{
    const FlexGrid &grid = *m_form.MSFlexGrid1;
    if (!grid.isRowFiltered())
        return {};
    return QStringLiteral("显示 %1 / %2 个联系人").arg(grid.shownRowCount()).arg(grid.Rows() - grid.FixedRows());
}
