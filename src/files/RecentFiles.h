#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QSettings;
class Runtime;

// The lists opened or saved last (at most kCount, the latest first) and the
// folder last used, kept in the settings; the 最近打开的文件 menu shows them by
// name, with the whole path as the tip.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCount = 8;

    RecentFiles(QSettings &settings, Runtime &runtime, QObject *parent = nullptr);

    QStringList files() const;
    // `path` was opened or saved: first in the list, and its folder the last used.
    void add(const QString &path);
    void remove(const QString &path);
    // The folder of the list last opened or saved; empty before any.
    QString lastFolder() const;

    // Fills `menu` with the files anew; it is disabled while there is none.
    void fillMenu(QMenu *menu);

Q_SIGNALS:
    // A file of the menu was chosen and still exists.
    void openRequested(const QString &path);

private:
    void choose(const QString &path);

    QSettings &m_settings;
    Runtime &m_runtime;
};
