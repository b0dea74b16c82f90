#include "ScriptedRuntime.h"
#include "about/frmAbout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kUnavailable = QStringLiteral("此时系统信息不可用");

} // namespace

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void designTexts();
    void versionLabel();
    void clientSize_data();
    void clientSize();
    void iconShown();
    void okAndEscClose_data();
    void okAndEscClose();

    void startSysInfo_data();
    void startSysInfo();
    void sysInfoButtonRunsIt();
    void desktopSysInfo_data();
    void desktopSysInfo();

    void getKeyValue_data();
    void getKeyValue();

private:
    std::unique_ptr<ScriptedRuntime> m_runtime;
};

void tst_frmAbout::init()
{
    m_runtime = std::make_unique<ScriptedRuntime>();
}

void tst_frmAbout::cleanup()
{
    m_runtime.reset();
}

void tst_frmAbout::designTexts()
{
    frmAbout about(*m_runtime);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于我的应用程序"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Kontavo通讯录"));
    QVERIFY(!about.findChild<QLabel *>(QStringLiteral("lblDescription"))->text().isEmpty());
    QVERIFY(!about.findChild<QLabel *>(QStringLiteral("lblDisclaimer"))->text().isEmpty());
    QVERIFY(about.findChild<QWidget *>(QStringLiteral("Line1")));

    auto *ok = about.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    auto *sysInfo = about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
    QVERIFY(ok && sysInfo);
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QVERIFY(ok->isDefault());
    QCOMPARE(sysInfo->text(), QStringLiteral("系统信息(&S)..."));
    QVERIFY(!sysInfo->isDefault());

    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
}

void tst_frmAbout::versionLabel()
{
    frmAbout about(*m_runtime);
    QCOMPARE(about.lblVersion->text(), QStringLiteral("版本 1.3.8"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion")), about.lblVersion);
}

// 5730 x 3555 twips of client area, whatever the screen's twips per pixel,
// and the user cannot resize it.
void tst_frmAbout::clientSize_data()
{
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("96 dpi") << 15.0 << QSize(382, 237);
    QTest::newRow("120 dpi") << 12.0 << QSize(478, 296);
}

void tst_frmAbout::clientSize()
{
    QFETCH(double, twipsPerPixel);
    m_runtime->twipsPerPixelX = twipsPerPixel;
    m_runtime->twipsPerPixelY = twipsPerPixel;
    frmAbout about(*m_runtime);
    QTEST(about.size(), "pixels");
    QCOMPARE(about.minimumSize(), about.maximumSize());
}

void tst_frmAbout::iconShown()
{
    frmAbout about(*m_runtime);
    const QPixmap icon = about.picIcon->pixmap();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
}

void tst_frmAbout::okAndEscClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("click") << 0;
}

// Either key, or a click on 确定, closes the dialog through cmdOK.
void tst_frmAbout::okAndEscClose()
{
    QFETCH(int, key);
    frmAbout about(*m_runtime);
    bool clicked = false;
    connect(about.cmdOK, &QPushButton::clicked, this, [&] { clicked = true; });
    QTimer::singleShot(0, &about, [&] {
        if (key == 0)
            QTest::mouseClick(about.cmdOK, Qt::LeftButton);
        else
            QTest::keyClick(&about, Qt::Key(key));
        if (about.isVisible())
            about.reject(); // so a failure cannot hang the test
    });
    const int result = about.exec();
    QVERIFY(clicked);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_runtime->boxes.isEmpty());
}

// Which registry values exist (an empty cell: the value is missing), whether
// the folder holds the program, whether starting succeeds: what is started
// and whether the message follows.
void tst_frmAbout::startSysInfo_data()
{
    QTest::addColumn<QString>("pathValue");
    QTest::addColumn<QString>("folderValue");
    QTest::addColumn<QString>("existingFile"); // "@" is a real folder of the test
    QTest::addColumn<bool>("denyFirstKey");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");

    const QString win = QStringLiteral("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo");
    const QString winProgram = win + QStringLiteral("\\MSINFO32.EXE");

    QTest::newRow("first value") << R"(C:\Windows\System32\msinfo32.exe)" << "" << "" << false << true
                                 << QStringList{R"(C:\Windows\System32\msinfo32.exe)"} << false;
    QTest::newRow("first value trusted over the second") << "/usr/bin/sysinfo" << "@" << "@/MSINFO32.EXE" << false
                                                        << true << QStringList{"/usr/bin/sysinfo"} << false;
    QTest::newRow("first value, start fails") << "/nowhere/msinfo32" << "" << "" << false << false
                                              << QStringList{"/nowhere/msinfo32"} << true;
    QTest::newRow("only second, Windows folder with program") << "" << win << winProgram << false << true
                                                              << QStringList{winProgram} << false;
    QTest::newRow("only second, folder of this system") << "" << "@" << "@/MSINFO32.EXE" << false << true
                                                        << QStringList{"@/MSINFO32.EXE"} << false;
    QTest::newRow("only second, program missing") << "" << "@" << "" << false << true << QStringList{} << true;
    QTest::newRow("only second, start fails") << "" << "@" << "@/MSINFO32.EXE" << false << false
                                              << QStringList{"@/MSINFO32.EXE"} << true;
    QTest::newRow("neither") << "" << "" << "" << false << true << QStringList{} << true;
    QTest::newRow("first key refused, no second") << "/usr/bin/sysinfo" << "" << "" << true << true
                                                  << QStringList{} << true;
    QTest::newRow("first key refused, second works") << "/usr/bin/sysinfo" << "@" << "@/MSINFO32.EXE" << true
                                                     << true << QStringList{"@/MSINFO32.EXE"} << false;
}

void tst_frmAbout::startSysInfo()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, folderValue);
    QFETCH(QString, existingFile);
    QFETCH(bool, denyFirstKey);
    QFETCH(bool, startSucceeds);
    QFETCH(QStringList, started);
    QFETCH(bool, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto real = [&](QString text) { return text.replace(QLatin1Char('@'), dir.path()); };
    if (!pathValue.isEmpty())
        m_runtime->registryData.set(RegistryRoot::LocalMachine, kPathKey, QStringLiteral("PATH"), pathValue);
    if (!folderValue.isEmpty())
        m_runtime->registryData.set(RegistryRoot::LocalMachine, kFolderKey, QStringLiteral("MSINFO"),
                                    real(folderValue));
    if (denyFirstKey)
        m_runtime->registryData.denyAccess(RegistryRoot::LocalMachine, kPathKey);
    if (existingFile.startsWith(QLatin1Char('@'))) {
        QFile file(real(existingFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!existingFile.isEmpty()) {
        m_runtime->pretendFiles.insert(existingFile);
    }
    m_runtime->startSucceeds = startSucceeds;
    for (QString &path : started)
        path = real(path);

    frmAbout about(*m_runtime);
    about.StartSysInfo();

    QCOMPARE(m_runtime->startedPrograms, started);
    QCOMPARE(m_runtime->boxes.size(), message ? 1 : 0);
    if (message) {
        const ScriptedRuntime::Box &box = m_runtime->boxes.first();
        QCOMPARE(box.prompt, kUnavailable);
        QCOMPARE(box.style, int(MsgBoxStyle::OkOnly));
        QCOMPARE(box.effectiveTitle, QStringLiteral("Fonaro"));
    }
}

void tst_frmAbout::sysInfoButtonRunsIt()
{
    frmAbout about(*m_runtime);
    about.show();
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    QCOMPARE(m_runtime->boxes.size(), 1);
    QCOMPARE(m_runtime->boxes.first().prompt, kUnavailable);
    QVERIFY(about.isVisible()); // the dialog stays open after the message
}

// Without a registry value naming a program, the desktop's own tool on the
// PATH is started: "name" in `onPath` is found as /usr/bin/name, "!name" is
// found but fails to start.
void tst_frmAbout::desktopSysInfo_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<QString>("registryPath");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("arguments"); // of the last program started
    QTest::addColumn<bool>("message");

    const QStringList all{"kinfocenter", "gnome-system-monitor", "cinnamon-settings", "mate-system-monitor",
                          "xfce4-about", "hardinfo"};
    QTest::newRow("nothing on the PATH") << "KDE" << QStringList{} << "" << QStringList{} << QStringList{} << true;
    QTest::newRow("KDE takes its own") << "KDE" << all << "" << QStringList{"/usr/bin/kinfocenter"}
                                       << QStringList{} << false;
    QTest::newRow("GNOME in a list, any case") << "ubuntu:gnome" << all << ""
                                               << QStringList{"/usr/bin/gnome-system-monitor"} << QStringList{}
                                               << false;
    QTest::newRow("Cinnamon's panel by argument") << "X-Cinnamon" << all << ""
                                                  << QStringList{"/usr/bin/cinnamon-settings"}
                                                  << QStringList{"info"} << false;
    QTest::newRow("XFCE") << "XFCE" << all << "" << QStringList{"/usr/bin/xfce4-about"} << QStringList{} << false;
    QTest::newRow("unknown desktop: hardinfo first") << "Sway" << all << "" << QStringList{"/usr/bin/hardinfo"}
                                                     << QStringList{} << false;
    QTest::newRow("own tool missing: hardinfo") << "KDE" << QStringList{"hardinfo", "gnome-system-monitor"} << ""
                                                << QStringList{"/usr/bin/hardinfo"} << QStringList{} << false;
    QTest::newRow("then another desktop's tool") << "" << QStringList{"mate-system-monitor", "kinfocenter"} << ""
                                                 << QStringList{"/usr/bin/kinfocenter"} << QStringList{} << false;
    QTest::newRow("Cinnamon's panel only on Cinnamon") << "KDE" << QStringList{"cinnamon-settings"} << ""
                                                       << QStringList{} << QStringList{} << true;
    QTest::newRow("a failed start gives way") << "KDE" << QStringList{"!kinfocenter", "hardinfo"} << ""
                                              << QStringList{"/usr/bin/kinfocenter", "/usr/bin/hardinfo"}
                                              << QStringList{} << false;
    QTest::newRow("all fail to start") << "KDE" << QStringList{"!kinfocenter", "!hardinfo"} << ""
                                       << QStringList{"/usr/bin/kinfocenter", "/usr/bin/hardinfo"} << QStringList{}
                                       << true;
    QTest::newRow("the registry's program wins") << "KDE" << all << "/opt/sysinfo"
                                                 << QStringList{"/opt/sysinfo"} << QStringList{} << false;
    QTest::newRow("the registry's program failing is final") << "KDE" << all << "!/opt/sysinfo"
                                                             << QStringList{"/opt/sysinfo"} << QStringList{} << true;
}

// The start fails for a program named with "!" in the data.
class FailingStartRuntime : public ScriptedRuntime
{
public:
    QSet<QString> failing;
    bool StartProgram(const QString &path, const QStringList &arguments) override
    {
        ScriptedRuntime::StartProgram(path, arguments);
        return !failing.contains(path);
    }
};

void tst_frmAbout::desktopSysInfo()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, onPath);
    QFETCH(QString, registryPath);
    QFETCH(QStringList, started);
    QFETCH(QStringList, arguments);
    QFETCH(bool, message);

    FailingStartRuntime runtime;
    runtime.currentDesktop = desktop;
    for (QString name : onPath) {
        const bool fails = name.startsWith(QLatin1Char('!'));
        if (fails)
            name.remove(0, 1);
        const QString path = QStringLiteral("/usr/bin/") + name;
        runtime.programsOnPath.insert(name, path);
        if (fails)
            runtime.failing.insert(path);
    }
    if (!registryPath.isEmpty()) {
        if (registryPath.startsWith(QLatin1Char('!'))) {
            registryPath.remove(0, 1);
            runtime.failing.insert(registryPath);
        }
        runtime.registryData.set(RegistryRoot::LocalMachine, kPathKey, QStringLiteral("PATH"), registryPath);
    }

    frmAbout about(runtime);
    about.StartSysInfo();

    QCOMPARE(runtime.startedPrograms, started);
    if (!started.isEmpty())
        QCOMPARE(runtime.startedArguments.last(), arguments);
    QCOMPARE(runtime.boxes.size(), message ? 1 : 0);
    if (message)
        QCOMPARE(runtime.boxes.first().prompt, kUnavailable);
}

void tst_frmAbout::getKeyValue_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("dword");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("keyVal"); // KeyVal goes in as "before"

    const int String = RegistryValue::String;
    const int DWord = RegistryValue::DWord;
    QTest::newRow("missing value empties KeyVal") << false << 0 << "" << 0u << false << "";
    QTest::newRow("text") << true << String << R"(C:\msinfo32.exe)" << 0u << true << R"(C:\msinfo32.exe)";
    QTest::newRow("text with its terminating zero") << true << String << QString("abc") + QChar(0) << 0u << true
                                                    << "abc";
    QTest::newRow("only the last zero dropped") << true << String << QString("ab") + QChar(0) + QChar(0) << 0u
                                                << true << QString("ab") + QChar(0);
    QTest::newRow("empty text") << true << String << "" << 0u << true << "";
    QTest::newRow("dword, bytes last to first") << true << DWord << "" << 0x0001020Au << true << "&h012A";
    QTest::newRow("dword abcd") << true << DWord << "" << 0x0000abcdu << true << "&h00ABCD";
    QTest::newRow("dword zero") << true << DWord << "" << 0u << true << "&h0000";
    QTest::newRow("dword all bits") << true << DWord << "" << 0xffffffffu << true << "&hFFFFFFFF";
    QTest::newRow("other type leaves KeyVal") << true << int(RegistryValue::Binary) << "" << 0u << true << "before";
}

void tst_frmAbout::getKeyValue()
{
    QFETCH(bool, present);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(uint, dword);

    if (present) {
        RegistryValue value;
        value.type = RegistryValue::Type(type);
        value.text = text;
        value.dword = dword;
        m_runtime->registryData.set(RegistryRoot::LocalMachine, kPathKey, QStringLiteral("PATH"), value);
    }
    frmAbout about(*m_runtime);
    QString keyVal = QStringLiteral("before");
    QTEST(about.GetKeyValue(RegistryRoot::LocalMachine, kPathKey, QStringLiteral("PATH"), keyVal), "result");
    QTEST(keyVal, "keyVal");
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
