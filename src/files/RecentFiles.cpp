#include "files/RecentFiles.h"

#include "platform/runtime/Runtime.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString kFilesKey = QStringLiteral("recent/files");
const QString kFolderKey = QStringLiteral("recent/folder");

} // namespace

RecentFiles::RecentFiles(QSettings &settings, Runtime &runtime, QObject *parent)
    : QObject(parent), m_settings(settings), m_runtime(runtime)
{
}

QStringList RecentFiles::files() const
{
    return m_settings.value(kFilesKey).toStringList().mid(0, kCount);
}

void RecentFiles::add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    m_settings.setValue(kFilesKey, list.mid(0, kCount));
    m_settings.setValue(kFolderKey, QFileInfo(absolute).absolutePath());
}

void RecentFiles::remove(const QString &path)
{
    QStringList list = files();
    list.removeAll(path);
    m_settings.setValue(kFilesKey, list);
}

QString RecentFiles::lastFolder() const
{
    return m_settings.value(kFolderKey).toString();
}

void RecentFiles::fillMenu(QMenu *menu)
{
    menu->clear();
    const QStringList list = files();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = list[i];
        // "&1 通讯录.csv": a digit to pick it from the keyboard; an ampersand
        // in the name is doubled so that it shows as itself.
        QString name = QFileInfo(path).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : name);
        action->setToolTip(path);
        action->setStatusTip(path);
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { choose(path); });
    }
    menu->setToolTipsVisible(true);
    menu->setEnabled(!list.isEmpty());
}

void RecentFiles::choose(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        remove(path);
        m_runtime.MsgBox(QStringLiteral("文件 %1 已不存在，已从最近打开的文件中移除。").arg(path), 48);
        return;
    }
    Q_EMIT openRequested(path);
}
