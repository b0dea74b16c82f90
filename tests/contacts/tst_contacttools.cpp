#include "MainWindowFixture.h"

#include "contacts/ContactTools.h"
#include "contacts/DuplicatesDialog.h"
#include "editing/ListHistory.h"
#include "files/TransferCommands.h"
#include "files/format/ContactFields.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace F = ContactField;

namespace {

// A contact's cells (columns 1..) with the fields named filled.
QStringList contact(std::initializer_list<std::pair<int, QString>> fields)
{
    QStringList cells(F::Count);
    for (const auto &[field, text] : fields)
        cells[field] = text;
    return cells;
}

QStringList trimmed(QStringList cells)
{
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

} // namespace

// The 工具 menu in the window: duplicates found, merged through the dialog
// and taken back by Undo; phone cells rewritten; the note after an import.
class tst_ContactTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void menuStandsBeforeHelp();
    void noDuplicates();
    void mergeIsOneUndoStep();
    void mergeAllConflictFreeIsOneUndoStep();
    void undoGivesTheSameFileBack();
    void notDuplicateUntilTheListIsAnother();
    void formatPhones_data();
    void formatPhones();
    void formatSelectedPhonesOnly();
    void importNotesDuplicates();

private:
    ContactTools &tools() { return *m_fixture.form().contactTools; }
    QList<QStringList> contacts();
    void setList(const QList<QStringList> &rows) { m_fixture.setContacts(rows); }
    // Runs 查找重复联系人 with `drive` working the dialog.
    void findDuplicates(const std::function<void(DuplicatesDialog &)> &drive);

    MainWindowFixture m_fixture;
    const QList<QStringList> m_list{
            contact({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"138-0013-8000"_s}, {F::City, u"北京"_s}}),
            contact({{F::FamilyName, u"李娜"_s}, {F::Email, u"li@na.cn"_s}}),
            contact({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"+86 13800138000"_s}, {F::City, u"上海"_s}}),
            contact({{F::FamilyName, u"李娜"_s}, {F::Email, u" LI@NA.CN"_s}, {F::Employer, u"星光"_s}}),
            contact({{F::FamilyName, u"王芳"_s}, {F::HomePhone, u"010-65529988"_s}}),
    };
};

void tst_ContactTools::init()
{
    m_fixture.start();
    setList(m_list);
}

QList<QStringList> tst_ContactTools::contacts()
{
    QList<QStringList> rows;
    for (int r = 1; r < m_fixture.grid().Rows(); ++r)
        rows << m_fixture.contact(r);
    return rows;
}

void tst_ContactTools::findDuplicates(const std::function<void(DuplicatesDialog &)> &drive)
{
    tools().setDuplicatesShow(drive);
    tools().findDuplicatesAction()->trigger();
    m_fixture.settle();
}

void tst_ContactTools::menuStandsBeforeHelp()
{
    const QList<QAction *> menus = m_fixture.form().menuBar()->actions();
    const qsizetype tools = menus.indexOf(this->tools().menu()->menuAction());
    QVERIFY(tools > 0);
    QCOMPARE(menus[tools]->text(), u"工具(&T)"_s);
    QCOMPARE(menus[tools + 1], m_fixture.form().mnHelp->menuAction());
    QCOMPARE(this->tools().menu()->actions().size(), 2);
    QVERIFY(this->tools().findDuplicatesAction()->text().startsWith(u"查找重复联系人..."_s));
    QVERIFY(this->tools().formatPhonesAction()->text().startsWith(u"规范电话号码格式..."_s));
}

void tst_ContactTools::noDuplicates()
{
    setList({m_list[0], m_list[1], m_list[4]});
    bool shown = false;
    findDuplicates([&shown](DuplicatesDialog &) { shown = true; });
    QVERIFY(!shown);
    QCOMPARE(m_fixture.runtime().boxes.size(), 1);
    QCOMPARE(m_fixture.runtime().boxes[0].prompt, u"没有找到可能重复的联系人。"_s);
}

void tst_ContactTools::mergeIsOneUndoStep()
{
    const QStringList numbersBefore = m_fixture.numbers();
    findDuplicates([](DuplicatesDialog &dialog) {
        QCOMPARE(dialog.currentGroup()->rows, (std::vector<int>{0, 2}));
        dialog.findChild<QComboBox *>(u"choice_%1"_s.arg(F::City))->setCurrentIndex(1);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"mergeButton"_s), Qt::LeftButton);
    });
    QCOMPARE(m_fixture.grid().Rows(), 5);
    QCOMPARE(m_fixture.contact(1),
             trimmed(contact({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"138-0013-8000"_s}, {F::City, u"上海"_s}})));
    QCOMPARE(m_fixture.contact(3), trimmed(m_list[3]));
    QCOMPARE(m_fixture.numbers(), numbersBefore.mid(0, 4));
    QCOMPARE(m_fixture.grid().Row(), 1);

    m_fixture.form().history->undo();
    QList<QStringList> expected;
    for (const QStringList &row : m_list)
        expected << trimmed(row);
    QCOMPARE(contacts(), expected);
    QCOMPARE(m_fixture.numbers(), numbersBefore);
    m_fixture.form().history->redo();
    QCOMPARE(m_fixture.grid().Rows(), 5);
    QCOMPARE(m_fixture.grid().TextMatrix(1, F::City + 1), u"上海"_s);
}

void tst_ContactTools::mergeAllConflictFreeIsOneUndoStep()
{
    // A second conflict-free pair: 王芳 twice, once without a number.
    setList({m_list[0], m_list[1], m_list[2], m_list[3], m_list[4],
             contact({{F::HomePhone, u"(010) 6552 9988"_s}})});
    const int stepsBefore = m_fixture.form().history->stepCount();
    int merged = -1;
    findDuplicates([&merged](DuplicatesDialog &dialog) { merged = dialog.mergeAllConflictFree(); });
    QCOMPARE(merged, 2);
    QCOMPARE(m_fixture.form().history->stepCount(), stepsBefore + 1);
    QCOMPARE(m_fixture.grid().Rows(), 5);
    QCOMPARE(m_fixture.contact(2), trimmed(contact({{F::FamilyName, u"李娜"_s}, {F::Employer, u"星光"_s},
                                                    {F::Email, u"li@na.cn"_s}})));
    QCOMPARE(m_fixture.contact(4), trimmed(m_list[4]));
    m_fixture.form().history->undo();
    QCOMPARE(m_fixture.grid().Rows(), 7);
    QCOMPARE(m_fixture.contact(4), trimmed(m_list[3]));
    QCOMPARE(m_fixture.contact(6), trimmed(contact({{F::HomePhone, u"(010) 6552 9988"_s}})));
}

void tst_ContactTools::undoGivesTheSameFileBack()
{
    setList({m_list[0], m_list[1], m_list[2], m_list[3], m_list[4],
             contact({{F::HomePhone, u"(010) 6552 9988"_s}})});
    QTemporaryDir dir;
    auto saved = [&dir, this](const QString &name) {
        const QString path = dir.filePath(name);
        m_fixture.form().WriteCsvRows(path);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = saved(u"before.csv"_s);
    QVERIFY(!before.isEmpty());
    findDuplicates([](DuplicatesDialog &dialog) {
        dialog.mergeCurrent();
        dialog.mergeAllConflictFree();
    });
    QCOMPARE(m_fixture.grid().Rows(), 4);
    QVERIFY(saved(u"merged.csv"_s) != before);
    m_fixture.form().history->undo();
    m_fixture.form().history->undo();
    QCOMPARE(saved(u"after.csv"_s), before);
}

void tst_ContactTools::notDuplicateUntilTheListIsAnother()
{
    findDuplicates([](DuplicatesDialog &dialog) { dialog.skipCurrent(); });
    std::vector<int> first;
    findDuplicates([&first](DuplicatesDialog &dialog) { first = dialog.currentGroup()->rows; });
    // The 张伟 pair is passed by: the 李娜 pair comes first now.
    QCOMPARE(first, (std::vector<int>{1, 3}));
    m_fixture.form().history->reset();
    findDuplicates([&first](DuplicatesDialog &dialog) { first = dialog.currentGroup()->rows; });
    QCOMPARE(first, (std::vector<int>{0, 2}));
}

void tst_ContactTools::formatPhones_data()
{
    QTest::addColumn<PhoneForm>("form");
    QTest::addColumn<QStringList>("mobiles"); // column 手机 of the five contacts
    QTest::addColumn<QString>("home");        // 王芳's 家庭电话
    QTest::newRow("national") << PhoneForm::National
                              << QStringList{u"138 0013 8000"_s, QString(), u"138 0013 8000"_s, QString(), u"无"_s}
                              << u"010 6552 9988"_s;
    QTest::newRow("international")
            << PhoneForm::International
            << QStringList{u"+86 138 0013 8000"_s, QString(), u"+86 138 0013 8000"_s, QString(), u"无"_s}
            << u"+86 10 6552 9988"_s;
    QTest::newRow("E.164") << PhoneForm::E164
                           << QStringList{u"+8613800138000"_s, QString(), u"+8613800138000"_s, QString(), u"无"_s}
                           << u"+861065529988"_s;
}

void tst_ContactTools::formatPhones()
{
    QFETCH(PhoneForm, form);
    QFETCH(QStringList, mobiles);
    QFETCH(QString, home);
    QList<QStringList> list = m_list;
    list[4][F::Mobile] = u"无"_s;
    setList(list);
    tools().setPhoneFormatChoice([form](bool) { return PhoneFormatRequest{form, true}; });
    tools().formatPhonesAction()->trigger();
    QCOMPARE(columnTexts(m_fixture.grid(), F::Mobile + 1), mobiles);
    QCOMPARE(m_fixture.grid().TextMatrix(5, F::HomePhone + 1), home);
    QCOMPARE(m_fixture.runtime().boxes.size(), 1);
    const QString message = m_fixture.runtime().boxes[0].prompt;
    QVERIFY2(message.contains(u"有 1 个单元格不是有效的电话号码"_s), qPrintable(message));
    m_fixture.form().history->undo();
    QCOMPARE(columnTexts(m_fixture.grid(), F::Mobile + 1),
             (QStringList{u"138-0013-8000"_s, QString(), u"+86 13800138000"_s, QString(), u"无"_s}));
    QCOMPARE(m_fixture.grid().TextMatrix(5, F::HomePhone + 1), u"010-65529988"_s);
}

void tst_ContactTools::formatSelectedPhonesOnly()
{
    FlexGrid &grid = m_fixture.grid();
    // Rows 1-2, columns 姓名 .. 手机: the mobile of row 3 stays.
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(2);
    grid.setColSel(F::Mobile + 1);
    bool offered = false;
    tools().setPhoneFormatChoice([&offered](bool selectionOffered) {
        offered = selectionOffered;
        return PhoneFormatRequest{PhoneForm::E164, false};
    });
    tools().formatPhonesAction()->trigger();
    QVERIFY(offered);
    QCOMPARE(grid.TextMatrix(1, F::Mobile + 1), u"+8613800138000"_s);
    QCOMPARE(grid.TextMatrix(3, F::Mobile + 1), u"+86 13800138000"_s);
    QCOMPARE(grid.TextMatrix(5, F::HomePhone + 1), u"010-65529988"_s);
}

void tst_ContactTools::importNotesDuplicates()
{
    setList({m_list[0], m_list[1]});
    // Two vCards: one repeats 张伟's mobile, one is new.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"more.vcf"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Wei Zhang\r\nN:Zhang;Wei;;;\r\nTEL;TYPE=CELL:+86 138 0013 8000\r\n"
               "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Fang Wang\r\nN:Wang;Fang;;;\r\n"
               "TEL;TYPE=CELL:13900139000\r\nEND:VCARD\r\n");
    file.close();
    m_fixture.runtime().dialogAnswers << FileDialogAnswer{path, 1};
    m_fixture.form().mnImport->trigger();
    m_fixture.settle();
    QCOMPARE(m_fixture.grid().Rows(), 5);
    QVERIFY2(m_fixture.statusText().contains(u"有 1 个导入的联系人可能与已有联系人重复"_s),
             qPrintable(m_fixture.statusText()));
    QCOMPARE(tools().importNote(4), QString());
}

QTEST_MAIN(tst_ContactTools)
#include "tst_contacttools.moc"
