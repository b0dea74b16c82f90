#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "platform/grid/FlexGrid.h"

#include <QTemporaryDir>
#include <QTest>

// Another program's contacts opened with 打开: the list's own message, then
// the offer to open them with 导入, and what each answer leaves.

namespace {

const QString kOpenError = QStringLiteral("文件打开错误！");

QString offer(int fields)
{
    return QStringLiteral("此文件不是通讯录格式（第 1 行有 %1 个字段），可能是其他程序导出的联系人。要用“导入”打开吗？").arg(fields);
}

QByteArray ownHeaderExport()
{
    QStringList first;
    QStringList second;
    for (int field = 0; field < ContactField::Count; ++field) {
        first << QString();
        second << QString();
    }
    first[ContactField::FamilyName] = QStringLiteral("张");
    first[ContactField::GivenName] = QStringLiteral("伟");
    first[ContactField::Mobile] = QStringLiteral("013800138000");
    second[ContactField::FamilyName] = QStringLiteral("李");
    second[ContactField::Notes] = QStringLiteral("a, \"b\"");
    std::vector<PackedRow> rows;
    for (const QStringList &cells : {first, second}) {
        PackedRowBuilder builder;
        for (const QString &cell : cells)
            builder.append(cell);
        rows.push_back(builder.take());
    }
    return writeHeaderCsv(rows);
}

} // namespace

class tst_OpenImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_fx.startInNewFolder({{QStringLiteral("王"), QStringLiteral("五")}})); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages"); // after the question whether to save
        QTest::addColumn<QStringList>("firstContact");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<bool>("titleNamesFile");

        const QByteArray threeColumns("Name,Mobile Phone,Email\r\nLi Na,13900000000,li@example.cn\r\n"
                                      "Zhang Wei,13800000000,\r\n");
        QTest::newRow("three columns, 是: imported into a new list")
            << threeColumns << int(MsgBoxResult::Yes) << QStringList{kOpenError, offer(3)}
            << QStringList{"Na", "Li", "", "", "", "", "13900000000", "", "li@example.cn"} << 2 << false;
        QTest::newRow("three columns, 否: the partial read stays")
            << threeColumns << int(MsgBoxResult::No) << QStringList{kOpenError, offer(3)}
            << QStringList{"Name", "Mobile Phone", "Email", "Li Na", "13900000000", "li@example.cn", "Zhang Wei",
                           "13800000000"}
            << 1 << true;
        QTest::newRow("our header-row export, 是: read by its titles")
            << ownHeaderExport() << int(MsgBoxResult::Yes) << QStringList{offer(21)}
            << QStringList{"张", "伟", "", "", "", "", "013800138000"} << 2 << false;
        QTest::newRow("our header-row export, 否: opened as a list")
            << ownHeaderExport() << int(MsgBoxResult::No) << QStringList{offer(21)}
            << QStringList{"姓(名)", "名(英文名)", "职位", "单位", "单位电话", "家庭电话", "手机", "FQQ号", "E-mail", "地址",
                           "城市", "省(州)", "邮编", "国家", "生日", "网址", "QQ号", "身份证", "备注", "私", "分类项"}
            << 3 << true;
    }

    void answers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, answer);
        QFETCH(QStringList, firstContact);
        QFETCH(int, contacts);
        QFETCH(bool, titleNamesFile);
        const QString path = m_fx.filePath(QStringLiteral("contacts.csv"));
        writeFile(path, bytes);
        const bool failing = !bytes.startsWith("\xEF\xBB\xBF");
        m_fx.runtime().answers << MsgBoxResult::No; // 是否保存所做的修改？
        if (failing)
            m_fx.runtime().answers << MsgBoxResult::Ok; // 文件打开错误！
        m_fx.runtime().answers << answer;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        QStringList shown;
        for (const auto &box : m_fx.runtime().boxes)
            shown << box.prompt;
        QFETCH(QStringList, messages);
        QCOMPARE(shown.mid(1), messages);
        QCOMPARE(m_fx.runtime().boxes.last().style, MsgBoxStyle::YesNo | MsgBoxStyle::Question);
        QCOMPARE(m_fx.grid().Rows() - 1, contacts);
        QStringList first = m_fx.contact(1);
        while (first.size() > firstContact.size() && first.last().isEmpty())
            first.removeLast();
        QCOMPARE(first, firstContact);
        // A byte-order mark is no text of the first cell (the literals above
        // cannot say so: a UTF-8 literal's mark is dropped on its way into a
        // QString).
        QVERIFY2(!m_fx.grid().TextMatrix(1, 1).startsWith(QChar(0xFEFF)), qPrintable(m_fx.grid().TextMatrix(1, 1)));
        QCOMPARE(m_fx.form().Caption(), titleNamesFile ? QStringLiteral("通讯录---") + path : m_fx.runtime().AppTitle());
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(m_fx.form().OpenFileName.isEmpty());
        if (answer == MsgBoxResult::Yes)
            QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 %1 个联系人").arg(contacts));
    }

    // A list of the program's own, and a TAB file, are asked nothing.
    void ownListsAskNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray record;
        for (int i = 0; i < 21; ++i)
            record += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
        QTest::newRow("a list") << "list.csv" << record + "\r\n";
        QTest::newRow("a list cut short") << "cut.csv" << record + "\r\n\"a\",\"b\"\r\n";
        QTest::newRow("a TAB file of three fields") << "list.tab" << QByteArray("a\tb\tc\r\n");
    }

    void ownListsAskNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_fx.filePath(name);
        writeFile(path, bytes);
        m_fx.runtime().answers << MsgBoxResult::No;
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnOpen_Click();
        for (const auto &box : m_fx.runtime().boxes)
            QVERIFY2(!box.prompt.startsWith(QStringLiteral("此文件不是通讯录格式")), qPrintable(box.prompt));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_OpenImport)
#include "tst_openimport.moc"
