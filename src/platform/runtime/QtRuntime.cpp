#include "platform/runtime/QtRuntime.h"

#include "platform/runtime/KeyQueue.h"
#include "platform/runtime/QtFileDialog.h"
#include "platform/runtime/QtMessageBox.h"
#include "platform/registry/FileRegistry.h"
#ifdef _WIN32
#include "platform/registry/WindowsRegistry.h"
#endif

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackTwipsPerPixel = 15.0; // 96 dpi

} // namespace

// The icons are compiled into a static library, where nothing would pull
// them into the program unless something names their initialiser.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

QtRuntime::QtRuntime(const QStringList &arguments)
    : m_arguments(arguments), m_keys(std::make_unique<KeyQueue>())
{
    initResources();
}

QtRuntime::~QtRuntime()
{
    if (m_waitCursorSet)
        QGuiApplication::restoreOverrideCursor();
}

bool QtRuntime::installTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int QtRuntime::MsgBox(const QString &prompt, int style, const QString &title, const QString &detail)
{
    return showMessageBox(QApplication::activeWindow(), prompt, style, title.isEmpty() ? AppTitle() : title, detail);
}

int QtRuntime::Choose(const QString &prompt, const QStringList &buttons, int defaultButton, int escapeButton,
                      const QString &title)
{
    return showChoiceBox(QApplication::activeWindow(), prompt, buttons, defaultButton, escapeButton,
                         title.isEmpty() ? AppTitle() : title);
}

void QtRuntime::SendKeys(const QString &keys)
{
    m_keys->post(parseKeys(keys));
}

void QtRuntime::DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

double QtRuntime::ScreenWidth() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * TwipsPerPixelX() : 0.0;
}

double QtRuntime::ScreenHeight() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * TwipsPerPixelY() : 0.0;
}

double QtRuntime::TwipsPerPixelX() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    return dpi > 0 ? kTwipsPerInch / dpi : kFallbackTwipsPerPixel;
}

double QtRuntime::TwipsPerPixelY() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0 ? kTwipsPerInch / dpi : kFallbackTwipsPerPixel;
}

ScreenArea QtRuntime::AvailableArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, ScreenWidth(), ScreenHeight()};
    const QRect area = screen->availableGeometry();
    return {area.x() * TwipsPerPixelX(), area.y() * TwipsPerPixelY(), area.width() * TwipsPerPixelX(),
            area.height() * TwipsPerPixelY()};
}

// One override at most: a second wait cursor while one shows would need a
// second restore that no caller makes.
void QtRuntime::setMousePointer(int shape)
{
    const bool wait = shape == MousePointerShape::Hourglass;
    if (wait && !m_waitCursorSet)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!wait && m_waitCursorSet)
        QGuiApplication::restoreOverrideCursor();
    m_waitCursorSet = wait;
    m_mousePointer = shape;
}

QString QtRuntime::Command() const
{
    return m_arguments.mid(1).join(QLatin1Char(' '));
}

bool QtRuntime::FileExists(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The path is the program itself and the arguments are passed to no shell:
// nothing in either is interpreted.
bool QtRuntime::StartProgram(const QString &path, const QStringList &arguments)
{
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments);
}

// Only a bare name is looked up: a name with a separator would be a path of
// its own, and an empty one would find nothing sensible.
QString QtRuntime::FindProgram(const QString &name) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return QStandardPaths::findExecutable(name);
}

QString QtRuntime::CurrentDesktop() const
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP");
}

FileDialogAnswer QtRuntime::ShowFileDialog(const FileDialogRequest &request)
{
    return showFileDialog(QApplication::activeWindow(), request);
}

const Registry &QtRuntime::registry() const
{
    // Made on first use, once the application's names (and so its settings)
    // are known.
    if (!m_registry) {
#ifdef _WIN32
        m_registry = std::make_unique<WindowsRegistry>();
#else
        m_registry = std::make_unique<FileRegistry>(FileRegistry::configuredPath());
#endif
    }
    return *m_registry;
}
