#include "app/frmMain.h"

#include "about/frmAbout.h"
#include "app/SessionEnd.h"
#include "editing/ListHistory.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

// The seven buttons run their commands and then give the grid the focus,
// unless the command closed the window.
void frmMain::Command1_Click(int index)
{
    switch (index) {
    case AddButton: AddGridLine(); break;
    case DeleteButton: DeleteGridLine(); break;
    case OpenButton: mnOpen_Click(); break;
    case SaveButton: mnSave_Click(); break;
    case CopyButton: CopyLine(); break;
    case ExitButton: mnExit_Click(); break;
    case SortButton: PreSort(); break;
    default: break;
    }
    if (isVisible())
        MSFlexGrid1->SetFocus();
}

// A new, empty list, as the program starts with; asked first as on closing,
// so that no list is dropped unsaved without the user's word.
void frmMain::mnNew_Click()
{
    if (!AskToSave())
        return;
    StartNewList();
}

void frmMain::StartNewList()
{
    if (SortPending == 1)
        PreSort();
    Text1->setVisible(false); // an edit of the list being dropped goes with it
    FlexGrid *grid = MSFlexGrid1;
    grid->setRows(grid->FixedRows());
    grid->setRows(2);
    grid->setTextMatrix(1, 0, QStringLiteral("1"));
    grid->setTopRow(1);
    grid->setLeftCol(1);
    grid->setRow(1);
    grid->setCol(1);
    setCaption(m_runtime.AppTitle());
    listFile.clear(); // a new list has no file: Save must not offer the old one
    history->reset();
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

// Asked before every close, whatever its cause. The question comes every
// time, also when the history says nothing changed since the last save:
// a list edited elsewhere or a file moved away is the user's to judge.
void frmMain::Form_QueryUnload(bool &cancel, int unloadMode)
{
    Q_UNUSED(unloadMode)
    // The session's end already asked; the close that follows it must not
    // ask a second time.
    if (sessionEnd->isApproved())
        return;
    // Set until the question is answered: an error nothing trapped on the
    // way keeps the window, and with it the list, open.
    const bool cancelledBefore = cancel;
    cancel = true;
    cancel = cancelledBefore || !AskToSave();
}

// "Save the changes?" Yes saves; false when the user cancelled, or when the
// save did not complete (its dialog was cancelled or writing failed).
bool frmMain::AskToSave()
{
    SaveCancelled = false;
    const int answer = m_runtime.MsgBox(QStringLiteral("是否保存所做的修改？"), MsgBoxStyle::YesNoCancel, m_runtime.AppTitle());
    if (answer == MsgBoxResult::Yes)
        mnSave_Click();
    return answer != MsgBoxResult::Cancel && !SaveCancelled;
}
