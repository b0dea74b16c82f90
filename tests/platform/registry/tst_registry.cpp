#include "platform/registry/FileRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString kMsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");

QString regFile(const QString &body)
{
    return QStringLiteral("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n") + body;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a query finds: a string, a DWORD, or data of another type.
std::optional<RegistryValue> textValue(const QString &text)
{
    RegistryValue value;
    value.type = RegistryValue::String;
    value.text = text;
    return value;
}

std::optional<RegistryValue> dwordValue(quint32 dword)
{
    RegistryValue value;
    value.type = RegistryValue::DWord;
    value.dword = dword;
    return value;
}

std::optional<RegistryValue> dataValue(RegistryValue::Type type, const QByteArray &data)
{
    RegistryValue value;
    value.type = type;
    value.data = data;
    return value;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<RegistryValue>)

class tst_Registry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parse_data();
    void parse();
    void headerRequired_data();
    void headerRequired();
    void deniedKeyHidesItsValues();
    void fileRegistryReadsUtf8File();
    void fileRegistryMissingFileIsEmpty();
    void fileRegistryRereadsAnEditedFile();
    void configuredPath();
};

void tst_Registry::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Kontavo"));
    QCoreApplication::setApplicationName(QStringLiteral("Fonaro"));
}

// Each row: a registry export, one query against it, and what it finds.
void tst_Registry::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<RegistryValue>>("expected"); // none: not found

    const QString key = kMsInfoKey;
    const std::optional<RegistryValue> none;

    QTest::newRow("string")
        << regFile(R"("PATH"="C:\\Windows\\msinfo32.exe")") << key << "PATH" << textValue(R"(C:\Windows\msinfo32.exe)");
    QTest::newRow("escaped quote and backslash")
        << regFile(R"("PATH"="say \"hi\" \\ done\\")") << key << "PATH" << textValue(R"(say "hi" \ done\)");
    QTest::newRow("other backslash kept") << regFile(R"("PATH"="a\nb")") << key << "PATH" << textValue(R"(a\nb)");
    QTest::newRow("empty string") << regFile(R"("PATH"="")") << key << "PATH" << textValue("");
    QTest::newRow("Chinese text")
        << regFile(R"("PATH"="D:\\工具\\系统信息.exe")") << key << "PATH" << textValue(R"(D:\工具\系统信息.exe)");
    QTest::newRow("spaces around =") << regFile(R"("PATH" = "x")") << key << "PATH" << textValue("x");
    QTest::newRow("dword") << regFile(R"("Count"=dword:0000abcd)") << key << "Count" << dwordValue(0xabcdu);
    QTest::newRow("dword max, upper-case prefix")
        << regFile(R"("Count"=DWORD:FFFFFFFF)") << key << "Count" << dwordValue(0xffffffffu);
    QTest::newRow("dword too long is skipped") << regFile(R"("Count"=dword:100000000)") << key << "Count" << none;
    QTest::newRow("binary")
        << regFile(R"("Blob"=hex:01,ff,0a)") << key << "Blob"
        << dataValue(RegistryValue::Binary, QByteArray("\x01\xff\x0a", 3));
    QTest::newRow("typed hex over continuation lines")
        << regFile("\"Blob\"=hex(2):41,00,\\\n  42,00\n\"After\"=\"z\"\n") << key << "Blob"
        << dataValue(RegistryValue::ExpandString, QByteArray("A\0B\0", 4));
    QTest::newRow("line after continuation")
        << regFile("\"Blob\"=hex:41,\\\n  42\n\"After\"=\"z\"\n") << key << "After" << textValue("z");
    QTest::newRow("default value") << regFile(R"(@="the default")") << key << "" << textValue("the default");
    QTest::newRow("named value is not the default") << regFile(R"("PATH"="x")") << key << "" << none;
    QTest::newRow("key in other case")
        << regFile(R"("PATH"="x")") << "software\\MICROSOFT\\shared tools\\msinfo" << "PATH" << textValue("x");
    QTest::newRow("value name in other case") << regFile(R"("PATH"="x")") << key << "path" << textValue("x");
    QTest::newRow("key with outer backslashes")
        << regFile(R"("PATH"="x")") << "\\" + key + "\\" << "PATH" << textValue("x");
    QTest::newRow("parent key holds nothing")
        << regFile(R"("PATH"="x")") << "SOFTWARE\\Microsoft\\Shared Tools" << "PATH" << none;
    QTest::newRow("missing value") << regFile(R"("PATH"="x")") << key << "Other" << none;
    QTest::newRow("later line wins")
        << regFile("\"PATH\"=\"old\"\n\"PATH\"=\"new\"\n") << key << "PATH" << textValue("new");
    QTest::newRow("CR LF line ends")
        << regFile("\"PATH\"=\"x\"\n").replace("\n", "\r\n") << key << "PATH" << textValue("x");
    QTest::newRow("comment and blank lines")
        << regFile("; \"PATH\"=\"no\"\n\n\"PATH\"=\"yes\"\n") << key << "PATH" << textValue("yes");
    QTest::newRow("malformed line skipped")
        << regFile("\"PATH=\"broken\n\"Next\"=\"ok\"\n") << key << "Next" << textValue("ok");
    QTest::newRow("unknown data skipped") << regFile("\"PATH\"=qword:1\n") << key << "PATH" << none;
    QTest::newRow("other root")
        << QString("REGEDIT4\n[HKEY_CURRENT_USER\\" + key + "]\n\"PATH\"=\"x\"\n") << key << "PATH" << none;
    QTest::newRow("short root name")
        << QString("REGEDIT4\n[HKLM\\" + key + "]\n\"PATH\"=\"x\"\n") << key << "PATH" << textValue("x");
    QTest::newRow("unknown root skipped")
        << QString("REGEDIT4\n[HKEY_NOWHERE\\" + key + "]\n\"PATH\"=\"x\"\n") << key << "PATH" << none;
    QTest::newRow("deleted key section skipped")
        << QString("REGEDIT4\n[-HKEY_LOCAL_MACHINE\\" + key + "]\n\"PATH\"=\"x\"\n") << key << "PATH" << none;
    QTest::newRow("values before any section skipped") << QString("REGEDIT4\n\"PATH\"=\"x\"\n") << "" << "PATH" << none;
    QTest::newRow("version 5 header")
        << regFile(R"("PATH"="x")").replace("REGEDIT4", "Windows Registry Editor Version 5.00") << key << "PATH"
        << textValue("x");
    QTest::newRow("byte order mark") << QChar(0xFEFF) + regFile(R"("PATH"="x")") << key << "PATH" << textValue("x");
}

void tst_Registry::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(std::optional<RegistryValue>, expected);

    InMemoryRegistry values;
    QVERIFY(parseRegistryText(text, values));
    const std::optional<RegistryValue> value = values.query(RegistryRoot::LocalMachine, key, name);
    QCOMPARE(value.has_value(), expected.has_value());
    if (!expected)
        return;
    QCOMPARE(int(value->type), int(expected->type));
    QCOMPARE(value->text, expected->text);
    QCOMPARE(value->dword, expected->dword);
    QCOMPARE(value->data, expected->data);
}

void tst_Registry::headerRequired_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("no header") << QString("[HKEY_LOCAL_MACHINE\\" + kMsInfoKey + "]\n\"PATH\"=\"x\"\n");
    QTest::newRow("header not first")
        << QString("[HKEY_LOCAL_MACHINE\\" + kMsInfoKey + "]\nREGEDIT4\n\"PATH\"=\"x\"\n");
    QTest::newRow("lower-case header") << regFile(R"("PATH"="x")").replace("REGEDIT4", "regedit4");
}

void tst_Registry::headerRequired()
{
    QFETCH(QString, text);
    InMemoryRegistry values;
    QVERIFY(!parseRegistryText(text, values));
    QVERIFY(values.isEmpty());
}

void tst_Registry::deniedKeyHidesItsValues()
{
    InMemoryRegistry values;
    values.set(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH"), QStringLiteral("x"));
    values.set(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("PATH"),
               QStringLiteral("y"));
    values.denyAccess(RegistryRoot::LocalMachine, kMsInfoKey.toLower());
    QVERIFY(!values.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH")));
    QCOMPARE(values.query(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("PATH"))->text,
             QStringLiteral("y"));
}

void tst_Registry::fileRegistryReadsUtf8File()
{
    const FileRegistry registry(QStringLiteral(FIXTURES_DIR "/registry.reg"));
    const auto path = registry.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH"));
    QVERIFY(path);
    QCOMPARE(path->text, QStringLiteral("/opt/系统工具/msinfo"));
    const QString locationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
    const auto folder = registry.query(RegistryRoot::LocalMachine, locationKey, QStringLiteral("MSINFO"));
    QVERIFY(folder);
    QCOMPARE(folder->text, QStringLiteral("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo"));
    const auto version = registry.query(RegistryRoot::LocalMachine, locationKey, QStringLiteral("Version"));
    QVERIFY(version);
    QCOMPARE(version->dword, 0x00010203u);
}

void tst_Registry::fileRegistryMissingFileIsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FileRegistry missing(dir.filePath(QStringLiteral("none.reg")));
    QVERIFY(!missing.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH")));
    const FileRegistry folder(dir.path());
    QVERIFY(!folder.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH")));
}

void tst_Registry::fileRegistryRereadsAnEditedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    const FileRegistry registry(path);
    QVERIFY(!registry.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH")));

    writeFile(path, regFile(R"("PATH"="first")").toUtf8());
    QCOMPARE(registry.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH"))->text,
             QStringLiteral("first"));
    writeFile(path, regFile(R"("PATH"="second")").toUtf8());
    QCOMPARE(registry.query(RegistryRoot::LocalMachine, kMsInfoKey, QStringLiteral("PATH"))->text,
             QStringLiteral("second"));
}

void tst_Registry::configuredPath()
{
    QSettings settings(QStringLiteral("Kontavo"), QStringLiteral("Fonaro"));
    settings.remove(QStringLiteral("registry/file"));
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/registry.reg");
    QVERIFY2(fallback.contains(QStringLiteral("Kontavo/Fonaro")), qPrintable(fallback));
    QCOMPARE(FileRegistry::configuredPath(), fallback);

    settings.setValue(QStringLiteral("registry/file"), QStringLiteral("/srv/fonaro/system.reg"));
    settings.sync();
    QCOMPARE(FileRegistry::configuredPath(), QStringLiteral("/srv/fonaro/system.reg"));
    settings.remove(QStringLiteral("registry/file"));
}

QTEST_APPLESS_MAIN(tst_Registry)
#include "tst_registry.moc"
