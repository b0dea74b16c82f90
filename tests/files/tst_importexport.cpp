#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "files/FileFaults.h"
#include "files/HeaderMappingDialog.h"
#include "files/TransferCommands.h"
#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStringEncoder>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kTwoCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nTEL;TYPE=CELL:013900139000\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:欧阳娜娜\r\nEMAIL:nana@example.cn\r\nEND:VCARD\r\n";

} // namespace

// Import and Export through the scripted runtime: the File menu items, the
// dialogs they ask, what lands in the list or the file, and what the user is
// told.
class tst_ImportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_fx.start();
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}});
    }

    void fileMenuOrder()
    {
        QStringList names;
        QStringList captions;
        for (QAction *action : m_fx.form().mnFile->actions()) {
            names << action->objectName();
            captions << action->text();
        }
        QCOMPARE(names, QStringList({"mnNew", "mnOpen", "recentMenu", "reopenMenu", "mnSave", "mnSaveAs", "mnImport", "mnExport",
                                     "mnSync", "mnPrint", "mnPrintPreview", "mnExportPdf", "mnExit"}));
        QCOMPARE(captions.mid(6, 2), QStringList({"导入...(&I)", "导出...(&E)"}));
    }

    // The formats name the columns by the grid's own header texts.
    void fieldTitlesAreTheGridsHeaders()
    {
        QCOMPARE(m_fx.grid().Cols(), ContactField::Count + 1);
        for (int field = 0; field < ContactField::Count; ++field)
            QCOMPARE(contactFieldTitle(field), m_fx.grid().TextMatrix(0, field + 1));
    }

    void importVCardAppends()
    {
        const QString path = m_dir.filePath(QStringLiteral("phone.vcf"));
        writeFile(path, kTwoCards);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnImport->trigger();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.grid().Rows(), 5);
        QCOMPARE(m_fx.numbers(), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(m_fx.contact(1), QStringList({"张", "伟"}));
        QCOMPARE(m_fx.contact(3), QStringList({"王", "小明", "", "", "", "", "013900139000"}));
        QCOMPARE(m_fx.contact(4), QStringList({"欧阳", "娜娜", "", "", "", "", "", "", "nana@example.cn"}));
        QCOMPARE(m_fx.grid().Row(), 3);
        QCOMPARE(m_fx.grid().Col(), 1);
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 2 个联系人"));
        QCOMPARE(m_fx.runtime().mousePointerHistory, QList<int>({11, 0}));
        const FileDialogRequest &request = m_fx.runtime().dialogs.value(0);
        QCOMPARE(request.mode, FileDialogRequest::Open);
        QCOMPARE(request.title, QStringLiteral("导入联系人"));
        QVERIFY(request.filter.contains(QLatin1String("|*.vcf|")));
        QVERIFY(request.filter.contains(QLatin1String("|*.csv")));
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro")); // the list's own file is not the imported one
        // Undo takes the whole import back as one step, and Redo brings it again.
        m_fx.form().mnUndo->trigger();
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.contact(2), QStringList({"李", "娜"}));
        m_fx.form().mnRedo->trigger();
        QCOMPARE(m_fx.contact(4), QStringList({"欧阳", "娜娜", "", "", "", "", "", "", "nana@example.cn"}));
    }

    // A new list is one empty row: the imported contacts take its place
    // rather than following it. An empty row among contacts stays.
    void importIntoANewList_data()
    {
        QTest::addColumn<QList<QStringList>>("before");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("firstImported");
        QTest::newRow("new list") << QList<QStringList>{{}} << QStringList({"1", "2"}) << 1;
        QTest::newRow("contact, then an empty row")
            << QList<QStringList>{{QStringLiteral("张"), QStringLiteral("伟")}, {}} << QStringList({"1", "2", "3", "4"})
            << 3;
    }

    void importIntoANewList()
    {
        QFETCH(QList<QStringList>, before);
        QFETCH(QStringList, numbers);
        QFETCH(int, firstImported);
        m_fx.setContacts(before);
        const QString path = m_dir.filePath(QStringLiteral("phone.vcf"));
        writeFile(path, kTwoCards);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QCOMPARE(m_fx.numbers(), numbers);
        QCOMPARE(m_fx.contact(firstImported).mid(0, 2), QStringList({"王", "小明"}));
        QCOMPARE(m_fx.contact(1), before.size() == 1 ? QStringList({"王", "小明", "", "", "", "", "013900139000"}) : before[0]);
        QCOMPARE(m_fx.grid().Row(), firstImported);
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 2 个联系人"));
    }

    // Group cards are no contacts: their members get the group's name, and
    // the status bar counts the groups left out.
    void importSkipsGroupCards()
    {
        const QString path = m_dir.filePath(QStringLiteral("groups.vcf"));
        writeFile(path, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a-1\r\nN:张;伟;;;\r\nEND:VCARD\r\n"
                        "BEGIN:VCARD\r\nVERSION:3.0\r\nX-ADDRESSBOOKSERVER-KIND:group\r\nFN:同学\r\n"
                        "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:a-1\r\nEND:VCARD\r\n");
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 1 个联系人，跳过 1 个联系人组"));
        QCOMPARE(m_fx.contact(m_fx.grid().Rows() - 1).value(20), QStringLiteral("同学"));
    }

    void importHeaderCsvAsMapped()
    {
        const QString path = m_dir.filePath(QStringLiteral("book.csv"));
        writeFile(path, "Name,Phone,Email,Colour\r\nAlice Zhang,+86 1,alice@example.com,blue\r\n张伟,2,,red\r\n");
        QStringList titlesAsked;
        std::vector<int> guessed;
        m_fx.form().transfers->setHeaderMappingChoice([&](HeaderCsvSource &source, std::vector<int> &mapping) {
            titlesAsked = source.table().titles;
            guessed = mapping;
            mapping[1] = 6;                   // Phone → 手机 instead of 家庭电话
            mapping[3] = HeaderTarget::Drop; // no colours
            return true;
        });
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QCOMPARE(titlesAsked, QStringList({"Name", "Phone", "Email", "Colour"}));
        QCOMPARE(guessed, std::vector<int>({HeaderTarget::FullName, 5, 8, HeaderTarget::Note}));
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.grid().Rows(), 5);
        QCOMPARE(m_fx.contact(3), QStringList({"Zhang", "Alice", "", "", "", "", "+86 1", "", "alice@example.com"}));
        QCOMPARE(m_fx.contact(4), QStringList({"张", "伟", "", "", "", "", "2"}));
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导入 2 个联系人"));
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    void importCancelled_data()
    {
        QTest::addColumn<bool>("atMapping");
        QTest::newRow("file dialog") << false;
        QTest::newRow("mapping dialog") << true;
    }

    void importCancelled()
    {
        QFETCH(bool, atMapping);
        const QString path = m_dir.filePath(QStringLiteral("book.csv"));
        writeFile(path, "姓名,手机\r\n王五,1\r\n");
        bool asked = false;
        m_fx.form().transfers->setHeaderMappingChoice([&](HeaderCsvSource &, std::vector<int> &) { asked = true; return false; });
        if (atMapping)
            m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        const QString statusBefore = m_fx.statusText();
        m_fx.form().transfers->importContacts();
        QCOMPARE(asked, atMapping);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QCOMPARE(m_fx.statusText(), statusBefore);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    // A file that fails anywhere adds nothing, and the message names the file
    // and the reason.
    void importFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no such file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "gone.vcf" << QByteArray() << "文件不存在";
        QTest::newRow("a card without END") << "cut.vcf" << QByteArray(kTwoCards + "BEGIN:VCARD\r\nN:a;b;;;\r\n")
                                            << "第 3 张名片不完整";
        QTest::newRow("no card at all") << "empty.vcf" << QByteArray("") << "没有名片";
        QTest::newRow("a quote never closed") << "bad.csv" << QByteArray("Name\r\n\"张伟\r\n") << "引号没有闭合";
    }

    void importFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(name);
        if (!content.isNull())
            writeFile(path, content);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        const ScriptedRuntime::Box &box = m_fx.runtime().boxes.first();
        QVERIFY2(box.prompt.startsWith(QStringLiteral("导入失败：") + QDir::toNativeSeparators(path)), qPrintable(box.prompt));
        QVERIFY2(box.prompt.contains(reason), qPrintable(box.prompt));
        QCOMPARE(box.style, 16);
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    void exportAllOrSelected_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowSel");
        QTest::addColumn<QStringList>("families");
        QTest::newRow("one cell current: every row") << 2 << 2 << QStringList{"张", "李", "王"};
        QTest::newRow("rows 2 to 3 selected") << 2 << 3 << QStringList{"李", "王"};
        QTest::newRow("selected upwards") << 3 << 1 << QStringList{"张", "李", "王"};
    }

    void exportAllOrSelected()
    {
        QFETCH(int, row);
        QFETCH(int, rowSel);
        QFETCH(QStringList, families);
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("伟")},
                          {QStringLiteral("李"), QStringLiteral("娜")},
                          {QStringLiteral("王"), QStringLiteral("五")}});
        m_fx.grid().setRow(row);
        m_fx.grid().setRowSel(rowSel);
        const QString path = m_dir.filePath(QStringLiteral("out.vcf"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnExport->trigger();
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        const QByteArray bytes = readFile(path);
        QStringList written;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("N:"))
                written << QString::fromUtf8(line.mid(2, line.indexOf(';') - 2));
        }
        QCOMPARE(written, families);
        QCOMPARE(m_fx.statusText(), QStringLiteral("已导出 %1 个联系人").arg(families.size()));
        QCOMPARE(m_fx.runtime().mousePointerHistory, QList<int>({11, 0}));
        QCOMPARE(m_fx.grid().Rows(), 4);
        const FileDialogRequest &request = m_fx.runtime().dialogs.value(0);
        QCOMPARE(request.mode, FileDialogRequest::Save);
        QCOMPARE(request.title, QStringLiteral("导出联系人"));
        QVERIFY(request.confirmOverwrite);
        QCOMPARE(request.filter,
                 QStringLiteral("vCard 名片(*.vcf)|*.vcf|带标题行的 CSV(*.csv)|*.csv|Excel 工作簿(*.xlsx)|*.xlsx"));
    }

    void exportKindByNameOrFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("vcf") << "a.vcf" << 2 << "a.vcf" << QByteArray("BEGIN:VCARD\r\n");
        QTest::newRow("CSV, any case") << "a.CSV" << 1 << "a.CSV" << QByteArray("\xEF\xBB\xBF姓(名),名(英文名),");
        QTest::newRow("no ending, vCard chosen") << "a" << 1 << "a.vcf" << QByteArray("BEGIN:VCARD\r\n");
        QTest::newRow("no ending, CSV chosen") << "a" << 2 << "a.csv" << QByteArray("\xEF\xBB\xBF姓(名),");
        QTest::newRow("xlsx") << "a.xlsx" << 1 << "a.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("no ending, Excel chosen") << "b" << 3 << "b.xlsx" << QByteArray("PK\x03\x04");
    }

    void exportKindByNameOrFilter()
    {
        QFETCH(QString, name);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        m_fx.runtime().dialogAnswers << FileDialogAnswer{m_dir.filePath(name), filterIndex};
        m_fx.form().transfers->exportContacts();
        QVERIFY(readFile(m_dir.filePath(written)).startsWith(starts));
    }

    void exportThenImportKeepsTheList()
    {
        QStringList full;
        for (int i = 0; i < 21; ++i)
            full << QStringLiteral("第%1列, \"引\";号\n😀 0%1").arg(i + 1);
        m_fx.setContacts({full});
        for (const char *name : {"back.vcf", "back.csv"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1} << FileDialogAnswer{path, 1};
            m_fx.form().transfers->exportContacts();
            m_fx.form().transfers->importContacts();
            QVERIFY(m_fx.runtime().boxes.isEmpty());
            QCOMPARE(m_fx.contact(m_fx.grid().Rows() - 1), full);
        }
        // One row exported and imported, then both exported and imported.
        QCOMPARE(m_fx.grid().Rows(), 5);
        QCOMPARE(m_fx.contact(3), full);
    }

    void exportFailure_data()
    {
        QTest::addColumn<QString>("target"); // "folder", "read-only folder" or "out of memory"
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder of that name") << "folder" << "不是普通文件";
        QTest::newRow("a folder nobody may write to") << "read-only folder" << "写入文件出错";
        QTest::newRow("out of memory") << "out of memory" << "内存不足";
    }

    void exportFailure()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QString path = m_dir.filePath(QStringLiteral("a folder.vcf"));
        if (target == u"folder") {
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a folder.vcf")));
        } else if (target == u"read-only folder") {
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("locked")));
            path = m_dir.filePath(QStringLiteral("locked/list.vcf"));
            QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("locked")),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            setFileStepHook([](FileStep step) {
                if (step == FileStep::Write)
                    throw std::bad_alloc();
            });
        }
        const auto undo = qScopeGuard([] { setFileStepHook({}); });
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->exportContacts();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        const ScriptedRuntime::Box &box = m_fx.runtime().boxes.first();
        QVERIFY2(box.prompt.startsWith(QStringLiteral("导出失败：") + QDir::toNativeSeparators(path) + u'\n'),
                 qPrintable(box.prompt));
        QVERIFY2(box.prompt.contains(reason), qPrintable(box.prompt));
        QCOMPARE(box.style, 16);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
        QVERIFY(m_fx.statusText() != QStringLiteral("已导出 2 个联系人"));
        QVERIFY(!QFileInfo(path).isFile());
    }

    void importOutOfMemory()
    {
        const QString path = m_dir.filePath(QStringLiteral("two.vcf"));
        writeFile(path, kTwoCards);
        setFileStepHook([](FileStep step) {
            if (step == FileStep::Read)
                throw std::bad_alloc();
        });
        const auto undo = qScopeGuard([] { setFileStepHook({}); });
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().transfers->importContacts();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QVERIFY(m_fx.runtime().boxes.first().prompt.startsWith(QStringLiteral("导入失败：")));
        QVERIFY(m_fx.runtime().boxes.first().prompt.contains(QStringLiteral("内存不足")));
        QCOMPARE(m_fx.grid().Rows(), 3);
        QCOMPARE(m_fx.runtime().MousePointer(), 0);
    }

    void exportCancelled()
    {
        m_fx.form().transfers->exportContacts();
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        QVERIFY(m_fx.runtime().mousePointerHistory.isEmpty());
    }

    // The dialog itself, without running it: the guessed targets preselected,
    // the first values shown, a changed combo box read back.
    void mappingDialog()
    {
        HeaderCsvSource source("姓名,手机,Colour\r\n张伟,1,blue\r\n李娜,,\r\n王五,3,red\r\n赵六,4,x\r\n");
        HeaderMappingDialog dialog(source, guessHeaderMapping(source.table().titles));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("mappingTable"));
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("手机"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("张伟 | 李娜 | 王五"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("1 | 3 | 4"));
        auto *colour = dialog.findChild<QComboBox *>(QStringLiteral("target2"));
        QVERIFY(colour);
        QCOMPARE(colour->currentText(), QStringLiteral("备注（名称: 值）"));
        QCOMPARE(colour->count(), 25);
        colour->setCurrentIndex(colour->findData(HeaderTarget::Drop));
        QCOMPARE(dialog.mapping(), std::vector<int>({HeaderTarget::FullName, 6, HeaderTarget::Drop}));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("noKnownTitle"))->isHidden());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("invalidBytes"))->isHidden());
    }

    // A list of our own picked by mistake: its first contact is no header.
    void mappingDialogOnAListWithoutHeader()
    {
        HeaderCsvSource source("\"张\",\"伟\",\"013800138000\",\"私\",\"\"\r\n\"李\",\"娜\",\"\",\"\",\"\"\r\n");
        HeaderMappingDialog dialog(source, guessHeaderMapping(source.table().titles));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("noKnownTitle"))->isHidden());
    }

    // The encoding: the one detected shown and chosen; another reads the
    // file again, its titles and values shown anew, and bytes it cannot read
    // warned about before anything is imported.
    void mappingDialogEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("firstValues"); // of the first column, as detected
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("warning");     // a text the warning holds after the change; empty: none
        QStringEncoder western("windows-1252");
        QStringEncoder big5("Big5");
        QTest::newRow("Western CSV, read as UTF-8")
            << QByteArray(western.encode(QStringLiteral("First Name,Company\r\nZoë,Café Nord\r\n"))) << "Windows-1252"
            << "Zoë" << "UTF-8" << "第 2 行";
        QTest::newRow("Big5 CSV, read as GB18030")
            << QByteArray(big5.encode(QStringLiteral("姓名,手機,公司\r\n陳大文,0912345678,臺灣資訊股份有限公司\r\n"))) << "Big5"
            << "陳大文" << "GB18030" << "";
    }

    void mappingDialogEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detected);
        QFETCH(QString, firstValues);
        QFETCH(QString, other);
        QFETCH(QString, warning);
        HeaderCsvSource source(bytes);
        HeaderMappingDialog dialog(source, guessHeaderMapping(source.table().titles));
        auto *encoding = dialog.findChild<QComboBox *>(QStringLiteral("encoding"));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("mappingTable"));
        auto *invalid = dialog.findChild<QLabel *>(QStringLiteral("invalidBytes"));
        QVERIFY(encoding && grid && invalid);
        QCOMPARE(encoding->currentText(), detected + QStringLiteral("（检测到的）"));
        QCOMPARE(encoding->count(), 5);
        QCOMPARE(grid->item(0, 2)->text(), firstValues);
        QVERIFY(invalid->isHidden());
        const QString titleBefore = grid->item(0, 0)->text();
        auto *last = dialog.findChild<QComboBox *>(QStringLiteral("target1"));
        last->setCurrentIndex(last->findData(HeaderTarget::Drop)); // the user's own choice
        encoding->setCurrentIndex(encoding->findText(other));
        QCOMPARE(dialog.mapping().at(1), HeaderTarget::Drop); // kept through the new reading
        QCOMPARE(transferEncodingName(source.encoding()), other);
        QVERIFY(grid->item(0, 2)->text() != firstValues || grid->item(0, 0)->text() != titleBefore);
        QCOMPARE(!invalid->isHidden(), !warning.isEmpty());
        if (!warning.isEmpty())
            QVERIFY2(invalid->text().contains(warning) && invalid->text().contains(other), qPrintable(invalid->text()));
    }

private:
    QTemporaryDir m_dir;
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_ImportExport)
#include "tst_importexport.moc"
