#include "ScriptedRuntime.h"

#include "files/RecentFiles.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The lists opened or saved last, as 文件 → 最近打开的文件 shows them.
class tst_RecentFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("fonaro.conf")), QSettings::IniFormat);
        m_runtime = std::make_unique<ScriptedRuntime>();
    }

    // The latest first, each once, at most eight; the folder last used.
    void keepsTheLatestEight()
    {
        RecentFiles recent(*m_settings, *m_runtime);
        QCOMPARE(recent.lastFolder(), QString());
        for (int i = 1; i <= 10; ++i)
            recent.add(file(QStringLiteral("%1.csv").arg(i)));
        recent.add(file(QStringLiteral("5.csv")));
        QStringList expected{file("5.csv")};
        for (int i = 10; expected.size() < RecentFiles::kCount; --i) {
            if (i != 5)
                expected << file(QStringLiteral("%1.csv").arg(i));
        }
        QCOMPARE(recent.files(), expected);
        QCOMPARE(recent.lastFolder(), m_dir->path());
        // They outlast the window.
        RecentFiles later(*m_settings, *m_runtime);
        QCOMPARE(later.files(), expected);
    }

    void menuShowsNamesWithPathsAsTips()
    {
        RecentFiles recent(*m_settings, *m_runtime);
        QMenu menu;
        recent.fillMenu(&menu);
        QVERIFY(!menu.isEnabled());
        recent.add(file("通讯录.csv"));
        recent.add(file("A&B.tab"));
        recent.fillMenu(&menu);
        QVERIFY(menu.isEnabled());
        QStringList texts, tips;
        for (QAction *action : menu.actions()) {
            texts << action->text();
            tips << action->toolTip();
        }
        QCOMPARE(texts, QStringList({"&1 A&&B.tab", "&2 通讯录.csv"}));
        QCOMPARE(tips, QStringList({file("A&B.tab"), file("通讯录.csv")}));
    }

    // A file still there opens; one that went is taken off with a word.
    void choosingAFile()
    {
        RecentFiles recent(*m_settings, *m_runtime);
        QSignalSpy opened(&recent, &RecentFiles::openRequested);
        const QString there = file("在.csv");
        QFile(there).open(QIODevice::WriteOnly);
        recent.add(file("不在.csv"));
        recent.add(there);
        QMenu menu;
        recent.fillMenu(&menu);
        menu.actions().at(0)->trigger();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), there);
        QVERIFY(m_runtime->boxes.isEmpty());

        menu.actions().at(1)->trigger();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_runtime->boxes.size(), 1);
        QVERIFY(m_runtime->boxes[0].prompt.contains(file("不在.csv")));
        QCOMPARE(recent.files(), QStringList({there}));
    }

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<ScriptedRuntime> m_runtime;
};

QTEST_MAIN(tst_RecentFiles)
#include "tst_recentfiles.moc"
