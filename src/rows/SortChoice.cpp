#include "app/frmMain.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/ProgressScope.h"
#include "platform/grid/FlexGrid.h"

// Enters the sort-column choice, or leaves it when one is pending.
void frmMain::PreSort()
{
    if (SortPending == 1) {
        SortPending = 0;
        setCaption(SavedCaption);
        Command1[6]->setCaption(QStringLiteral("排序"));
    } else {
        SavedCaption = Caption();
        setCaption(QStringLiteral("请选择列:"));
        Command1[6]->setCaption(QStringLiteral("取消"));
        SortPending = 1;
    }
}

// Sorts by the columns of the current selection, then ends the choice.
void frmMain::Sort()
{
    {
        const ProgressScope progress(*StatusBar, m_runtime);
        MSFlexGrid1->setSort(1);
    }
    PreSort();
}
