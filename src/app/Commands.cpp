#include "app/frmMain.h"

#include "about/frmAbout.h"
#include "platform/grid/FlexGrid.h"

// The seven buttons run their commands and then give the grid the focus,
// unless the command closed the window.
void frmMain::Command1_Click(int index)
{
    switch (index) {
    case 0: AddGridLine(); break;
    case 1: DeleteGridLine(); break;
    case 2: mnOpen_Click(); break;
    case 3: mnSave_Click(); break;
    case 4: CopyLine(); break;
    case 5: mnExit_Click(); break;
    case 6: PreSort(); break;
    default: break;
    }
    if (isVisible())
        MSFlexGrid1->SetFocus();
}

void frmMain::mnNew_Click()
{
}

void frmMain::mnExit_Click()
{
    close();
}

void frmMain::mnAbout_Click()
{
    frmAbout about(m_runtime, this);
    about.exec();
}

// Asked before every close, whatever its cause. There is no record of
// unsaved changes, so the question comes every time.
void frmMain::Form_QueryUnload(bool &cancel, int unloadMode)
{
    Q_UNUSED(unloadMode)
    SaveCancelled = false;
    const int answer = m_runtime.MsgBox(QStringLiteral("是否保存所做的修改？"), MsgBoxStyle::YesNoCancel, m_runtime.AppTitle());
    if (answer == MsgBoxResult::Cancel)
        cancel = true;
    if (answer == MsgBoxResult::Yes)
        mnSave_Click();
    if (SaveCancelled)
        cancel = true;
}
