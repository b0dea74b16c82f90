#pragma once

#include "platform/controls/Placement.h"
#include "platform/registry/Registry.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class Runtime;

// The About box: icon, product name, version and a rights notice; "确定"
// closes it (Enter and Esc too) and "系统信息(&S)..." starts the system's
// information tool, found through the registry. Form_Load runs in the
// constructor, so the box is ready to exec().
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(Runtime &runtime, QWidget *parent = nullptr);

    // Controls, named as the dialog's design names them (also objectName).
    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QWidget *Line1 = nullptr; // the etched separator: grey line, white line below
    QLabel *lblVersion = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the program the registry names, else the desktop's own
    // system-information tool found on the PATH (SystemInfoTools.h); the
    // message only when neither starts.
    void StartSysInfo();
    bool StartDesktopSysInfo();
    // Reads a value into KeyVal: text as stored (a terminating zero dropped),
    // a DWord as "&h" and its bytes from the last to the first in hex. A value
    // of another type leaves KeyVal as it was. False, with KeyVal emptied,
    // when the key cannot be opened or the value is not there.
    bool GetKeyValue(RegistryRoot KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void place(QWidget *widget, double left, double top, double width, double height) const;
    QLabel *addLabel(const QString &name, const QString &text);

    Runtime &m_runtime;
    TwipScale m_scale;
};
