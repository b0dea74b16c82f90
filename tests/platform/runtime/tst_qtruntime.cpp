#include "platform/runtime/QtRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// The runtime's services on Qt: the command line, the file test, starting a
// program and the application-wide mouse pointer.
class tst_QtRuntime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void command_data();
    void command();
    void fileExists_data();
    void fileExists();
    void startProgram();
    void startProgramWithArguments();
    void findProgram_data();
    void findProgram();
    void mousePointer();

private:
    QtRuntime m_runtime{QStringList{QStringLiteral("fonaro")}};
};

void tst_QtRuntime::command_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::newRow("none") << QStringList{"fonaro"} << "";
    QTest::newRow("no program name either") << QStringList{} << "";
    QTest::newRow("one path with a space") << QStringList{"fonaro", "/home/李/通讯 录.csv"} << "/home/李/通讯 录.csv";
    QTest::newRow("quoted path kept") << QStringList{"fonaro", "\"a.csv\""} << "\"a.csv\"";
    QTest::newRow("several joined by one space") << QStringList{"fonaro", "a", "b  c", ""} << "a b  c ";
}

void tst_QtRuntime::command()
{
    QFETCH(QStringList, arguments);
    const QtRuntime runtime(arguments);
    QTEST(runtime.Command(), "command");
}

void tst_QtRuntime::fileExists_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the test's own folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("ordinary file") << "@/file.csv" << true;
    QTest::newRow("empty file") << "@/empty" << true;
    QTest::newRow("dot-file") << "@/.hidden" << true;
    QTest::newRow("Chinese name") << "@/通讯录.csv" << true;
    QTest::newRow("folder") << "@/folder" << false;
    QTest::newRow("folder with a slash") << "@/folder/" << false;
    QTest::newRow("missing") << "@/missing.csv" << false;
    QTest::newRow("link to a file") << "@/link-to-file" << true;
    QTest::newRow("link to a folder") << "@/link-to-folder" << false;
    QTest::newRow("dangling link") << "@/dangling" << false;
    QTest::newRow("device") << "/dev/null" << false;
    QTest::newRow("empty path") << "" << false;
}

void tst_QtRuntime::fileExists()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *name : {"file.csv", ".hidden", "通讯录.csv"}) {
        QFile file(root.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile empty(root.filePath(QStringLiteral("empty")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(root.mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("file.csv")), root.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("folder")), root.filePath(QStringLiteral("link-to-folder"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(QStringLiteral("dangling"))));

    path.replace(QLatin1Char('@'), dir.path());
    QTEST(m_runtime.FileExists(path), "exists");
}

// The path is the program: nothing in it is handed to a shell.
void tst_QtRuntime::startProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker"));
    QVERIFY(m_runtime.StartProgram(QStringLiteral("/bin/true")));
    QVERIFY(!m_runtime.StartProgram(dir.filePath(QStringLiteral("missing-program"))));
    QVERIFY(!m_runtime.StartProgram(QStringLiteral("/bin/true; touch ") + marker));
    QVERIFY(!m_runtime.StartProgram(QString()));
    QVERIFY(!QFile::exists(marker));
}

// Arguments reach the program as they are: a shell would expand the `$` and
// the `;`, this writes them into the file literally.
void tst_QtRuntime::startProgramWithArguments()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString stray = dir.filePath(QStringLiteral("stray"));
    QVERIFY(m_runtime.StartProgram(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\""),
                                    QStringLiteral("sh"), QStringLiteral("$HOME; touch ") + stray, out}));
    QTRY_VERIFY(QFileInfo(out).size() > 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("$HOME; touch ") + stray);
    QVERIFY(!QFile::exists(stray));
}

// Only bare names are looked up, and only executable files on the PATH count.
void tst_QtRuntime::findProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // "@" is the PATH folder of the test
    QTest::newRow("executable") << "sysinfo-tool" << "@/sysinfo-tool";
    QTest::newRow("not executable") << "plain-file" << "";
    QTest::newRow("missing") << "no-such-tool" << "";
    QTest::newRow("a path is not a name") << "@/sysinfo-tool" << "";
    QTest::newRow("relative path") << "./sysinfo-tool" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_QtRuntime::findProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile tool(dir.filePath(QStringLiteral("sysinfo-tool")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    QFile plain(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    name.replace(QLatin1Char('@'), dir.path());
    const QString result = m_runtime.FindProgram(name);
    qputenv("PATH", oldPath);
    QCOMPARE(result, found.replace(QLatin1Char('@'), dir.path()));
}

void tst_QtRuntime::mousePointer()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    QCOMPARE(m_runtime.MousePointer(), MousePointerShape::Hourglass);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second wait cursor stacks nothing: one restore brings the arrow back.
    m_runtime.setMousePointer(MousePointerShape::Hourglass);
    m_runtime.setMousePointer(MousePointerShape::Default);
    QCOMPARE(m_runtime.MousePointer(), MousePointerShape::Default);
    QVERIFY(!QGuiApplication::overrideCursor());

    m_runtime.setMousePointer(MousePointerShape::Default);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(tst_QtRuntime)
#include "tst_qtruntime.moc"
