#include "about/frmAbout.h"

#include "about/SystemInfoTools.h"
#include "platform/runtime/Runtime.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <exception>

namespace {

constexpr double kClientWidth = 5730;
constexpr double kClientHeight = 3555;

const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoValue = QStringLiteral("PATH");
const QString kSysInfoFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kSysInfoFolderValue = QStringLiteral("MSINFO");
const QString kSysInfoProgram = QStringLiteral("MSINFO32.EXE");

QFrame *etchedLine(QWidget *parent, const QString &name, const QColor &colour)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

frmAbout::frmAbout(Runtime &runtime, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_runtime(runtime)
    , m_scale{runtime.TwipsPerPixelX(), runtime.TwipsPerPixelY()}
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于我的应用程序"));
    setSizeGripEnabled(false);
    createControls();
    setFixedSize(m_scale.toPixelsX(kClientWidth), m_scale.toPixelsY(kClientHeight));
    Form_Load();
}

void frmAbout::createControls()
{
    picIcon = addLabel(QStringLiteral("picIcon"), {});
    // Drawn from the larger pictures on a high-density screen, so the icon
    // stays sharp at any scale.
    QIcon icon;
    for (int size : {32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/fonaro-%1.png").arg(size), QSize(size, size));
    picIcon->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));
    picIcon->setAlignment(Qt::AlignCenter);
    place(picIcon, 240, 240, 540, 540);

    lblTitle = addLabel(QStringLiteral("lblTitle"), QStringLiteral("Kontavo通讯录"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    place(lblTitle, 1050, 240, 3885, 480);

    lblVersion = addLabel(QStringLiteral("lblVersion"), QStringLiteral("版本"));
    place(lblVersion, 1050, 780, 3885, 225);

    lblDescription = addLabel(QStringLiteral("lblDescription"),
                              QStringLiteral("在表格中编辑联系人的姓名、单位、电话和地址，"
                                             "打开和保存 CSV 与 TAB 格式的通讯录。"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblDescription, 1050, 1125, 3885, 480);

    // Two one-pixel lines 15 twips apart read as a groove: Line1(1) grey on
    // top, Line1(0) white beneath.
    Line1 = new QWidget(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    place(Line1, 84, 1687, 5573, 30);
    QFrame *grey = etchedLine(Line1, QStringLiteral("Line1(1)"), QColor(0x80, 0x80, 0x80));
    QFrame *white = etchedLine(Line1, QStringLiteral("Line1(0)"), Qt::white);
    grey->setGeometry(0, 0, Line1->width(), 1);
    white->setGeometry(0, m_scale.toPixelsY(15), Line1->width(), 1);

    lblDisclaimer = addLabel(QStringLiteral("lblDisclaimer"),
                             QStringLiteral("版权所有 © Kontavo。保留所有权利。\n"
                                            "未经许可，不得复制或分发本程序。"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblDisclaimer, 255, 2625, 3870, 825);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    place(cmdOK, 4245, 2625, 1260, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    place(cmdSysInfo, 4260, 3075, 1245, 345);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    cmdOK->setFocus();
}

QLabel *frmAbout::addLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void frmAbout::place(QWidget *widget, double left, double top, double width, double height) const
{
    const int x = m_scale.toPixelsX(left);
    const int y = m_scale.toPixelsY(top);
    widget->setGeometry(x, y, m_scale.toPixelsX(left + width) - x, m_scale.toPixelsY(top + height) - y);
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("版本 %1.%2.%3")
                            .arg(m_runtime.AppMajor())
                            .arg(m_runtime.AppMinor())
                            .arg(m_runtime.AppRevision()));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

// Esc is the OK button's key as much as Enter is: both close through it.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::StartSysInfo()
{
    try {
        QString path;
        bool found = GetKeyValue(RegistryRoot::LocalMachine, kSysInfoKey, kSysInfoValue, path);
        if (!found && GetKeyValue(RegistryRoot::LocalMachine, kSysInfoFolderKey, kSysInfoFolderValue, path)) {
            // The folder is joined with the separator it is written in, a
            // slash or a backslash: a registry file names a Linux folder, the
            // system registry a drive folder.
            const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
            const QString program = path + separator + kSysInfoProgram;
            if (m_runtime.FileExists(program)) {
                path = program;
                found = true;
            }
        }
        if (found) {
            if (m_runtime.StartProgram(path))
                return;
        } else if (StartDesktopSysInfo()) {
            return;
        }
    } catch (const std::exception &) {
        // A registry that cannot be read is one more way of being unavailable.
    }
    m_runtime.MsgBox(QStringLiteral("此时系统信息不可用"), MsgBoxStyle::OkOnly);
}

// Where the registry names no program, as on every desktop but Windows, the
// desktop's own information tool stands in for it. A tool that is on the PATH
// but fails to start gives way to the next.
bool frmAbout::StartDesktopSysInfo()
{
    const QList<SystemInfoTool> tools = systemInfoTools(m_runtime.CurrentDesktop());
    for (const SystemInfoTool &tool : tools) {
        const QString path = m_runtime.FindProgram(tool.program);
        if (!path.isEmpty() && m_runtime.StartProgram(path, tool.arguments))
            return true;
    }
    return false;
}

bool frmAbout::GetKeyValue(RegistryRoot KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    const std::optional<RegistryValue> value = m_runtime.registry().query(KeyRoot, KeyName, SubKeyRef);
    if (!value) {
        KeyVal.clear();
        return false;
    }
    switch (value->type) {
    case RegistryValue::String:
        KeyVal = value->text.endsWith(QChar(0)) ? value->text.chopped(1) : value->text;
        break;
    case RegistryValue::DWord: {
        QString hex = QStringLiteral("&h");
        for (int shift = 24; shift >= 0; shift -= 8)
            hex += QString::number((value->dword >> shift) & 0xff, 16).toUpper();
        KeyVal = hex;
        break;
    }
    default:
        break;
    }
    return true;
}
