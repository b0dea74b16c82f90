#include "ContactRows.h"

#include "contacts/model/ContactMerge.h"
#include "contacts/model/PhoneNumbers.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace F = ContactField;

class tst_ContactMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choicesOfAField_data();
    void choicesOfAField();
    void chosenValues();
    void keepBoth();
    void keepBothIntoNotesThatDiffer();
    void conflictFree_data();
    void conflictFree();
    void fingerprint();

private:
    PhoneNumbers m_phones{u"CN"_s};
};

void tst_ContactMerge::choicesOfAField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("values"); // one per contact
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("textsDiffer");
    QTest::newRow("all equal") << int(F::City) << QStringList{u"北京"_s, u"北京"_s} << QStringList{u"北京"_s} << false;
    QTest::newRow("empty never offered over filled")
            << int(F::City) << QStringList{QString(), u"北京"_s, u"  "_s} << QStringList{u"北京"_s} << true;
    QTest::newRow("two values") << int(F::City) << QStringList{u"北京"_s, u"上海"_s}
                                << QStringList{u"北京"_s, u"上海"_s} << true;
    QTest::newRow("surrounding space is the same")
            << int(F::Employer) << QStringList{u"星光公司"_s, u" 星光公司 "_s} << QStringList{u"星光公司"_s} << true;
    QTest::newRow("one number written two ways")
            << int(F::Mobile) << QStringList{u"138-0013-8000"_s, u"+86 13800138000"_s}
            << QStringList{u"138-0013-8000"_s} << true;
    QTest::newRow("phones that differ") << int(F::Mobile) << QStringList{u"13800138000"_s, u"13900139000"_s}
                                        << QStringList{u"13800138000"_s, u"13900139000"_s} << true;
    QTest::newRow("e-mail without case") << int(F::Email) << QStringList{u"A@B.cn"_s, u"a@b.CN"_s}
                                         << QStringList{u"A@B.cn"_s} << true;
    QTest::newRow("all empty") << int(F::Notes) << QStringList{QString(), QString()} << QStringList{} << false;
    QTest::newRow("three contacts, order kept")
            << int(F::JobTitle) << QStringList{QString(), u"经理"_s, u"总监"_s, u"经理"_s}
            << QStringList{u"经理"_s, u"总监"_s} << true;
}

void tst_ContactMerge::choicesOfAField()
{
    QFETCH(int, field);
    QFETCH(QStringList, values);
    QFETCH(QStringList, choices);
    QFETCH(bool, textsDiffer);
    std::vector<PackedRow> rows;
    for (const QString &v : values)
        rows.push_back(contactRow({{field, v}}));
    const ContactMerge merge(rows, m_phones);
    QCOMPARE(merge.choices(field), choices);
    QCOMPARE(merge.differs(field), choices.size() > 1);
    QCOMPARE(merge.textsDiffer(field), textsDiffer);
    // Without a choice the first offered value wins.
    QCOMPARE(merge.resultFields()[field], choices.isEmpty() ? values.front() : choices.front());
}

void tst_ContactMerge::chosenValues()
{
    const std::vector<PackedRow> rows{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}, {F::City, u"北京"_s}}),
            contactRow({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"13900139000"_s}, {F::Email, u"z@w.cn"_s}}),
    };
    ContactMerge merge(rows, m_phones);
    merge.setChoice(F::FamilyName, 1);
    merge.setChoice(F::Mobile, 1);
    merge.setChoice(F::City, 5); // no such choice: ignored
    const QStringList result = merge.resultFields();
    QCOMPARE(result.size(), int(F::Count));
    QCOMPARE(result[F::FamilyName], u"張偉"_s);
    QCOMPARE(result[F::Mobile], u"13900139000"_s);
    QCOMPARE(result[F::City], u"北京"_s);
    QCOMPARE(result[F::Email], u"z@w.cn"_s);
    QCOMPARE(result[F::Notes], QString());
    QCOMPARE(merge.result().cell(F::Mobile), u"13900139000"_s);
}

void tst_ContactMerge::keepBoth()
{
    const std::vector<PackedRow> rows{
            contactRow({{F::Mobile, u"13800138000"_s}, {F::Notes, u"老同学"_s}}),
            contactRow({{F::Mobile, u"13900139000"_s}, {F::Employer, u"甲公司"_s}}),
            contactRow({{F::Mobile, u"13700137000"_s}, {F::Employer, u"乙公司"_s}}),
    };
    ContactMerge merge(rows, m_phones);
    merge.setChoice(F::Mobile, 1);
    merge.setKeepOthers(F::Mobile, true);
    merge.setKeepOthers(F::Employer, true);
    const QStringList result = merge.resultFields();
    QCOMPARE(result[F::Mobile], u"13900139000"_s);
    QCOMPARE(result[F::Employer], u"甲公司"_s);
    QCOMPARE(result[F::Notes], u"老同学；单位：乙公司；手机：13800138000；手机：13700137000"_s);
}

void tst_ContactMerge::keepBothIntoNotesThatDiffer()
{
    const std::vector<PackedRow> rows{
            contactRow({{F::Notes, u"甲"_s}}),
            contactRow({{F::Notes, u"乙"_s}, {F::City, u"北京"_s}}),
            contactRow({{F::City, u"天津"_s}}),
    };
    ContactMerge merge(rows, m_phones);
    merge.setChoice(F::Notes, 1);
    merge.setKeepOthers(F::Notes, true);
    merge.setKeepOthers(F::City, true);
    QCOMPARE(merge.resultFields()[F::Notes], u"乙；甲；城市：天津"_s);
}

void tst_ContactMerge::conflictFree_data()
{
    QTest::addColumn<std::vector<PackedRow>>("rows");
    QTest::addColumn<bool>("conflictFree");
    QTest::newRow("only empty against filled") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Email, u"z@w.cn"_s}}),
            contactRow({{F::Mobile, u"+86 138 0013 8000"_s}})} << true;
    QTest::newRow("one field differs") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}, {F::City, u"北京"_s}}),
            contactRow({{F::City, u"上海"_s}})} << false;
    QTest::newRow("Traditional and Simplified differ") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}}), contactRow({{F::FamilyName, u"張偉"_s}})} << false;
}

void tst_ContactMerge::conflictFree()
{
    QFETCH(std::vector<PackedRow>, rows);
    QFETCH(bool, conflictFree);
    QCOMPARE(ContactMerge(rows, m_phones).isConflictFree(), conflictFree);
}

void tst_ContactMerge::fingerprint()
{
    const PackedRow a = contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}});
    const PackedRow b = contactRow({{F::FamilyName, u"张伟"_s}});
    const PackedRow shortB = PackedRow().withCell(F::FamilyName, u"张伟"_s);
    QCOMPARE(contactsFingerprint({a, b}), contactsFingerprint({b, a}));
    QCOMPARE(contactsFingerprint({a, b}), contactsFingerprint({a, shortB}));
    QVERIFY(contactsFingerprint({a, b}) != contactsFingerprint({a, a}));
    QVERIFY(contactsFingerprint({a, b}) != contactsFingerprint({a, b.withCell(F::City, u"北京"_s)}));
}

QTEST_APPLESS_MAIN(tst_ContactMerge)
#include "tst_contactmerge.moc"
