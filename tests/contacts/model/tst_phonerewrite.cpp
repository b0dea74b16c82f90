#include "ContactRows.h"

#include "contacts/model/PhoneRewrite.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace F = ContactField;

class tst_PhoneRewrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeForms_data();
    void threeForms();
    void onlyTheFieldsAsked();
    void longList();

private:
    PhoneNumbers m_phones{u"CN"_s};
};

namespace {

std::vector<PackedRow> sampleRows()
{
    return {
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"138-0013-8000"_s}, {F::WorkPhone, u"(010) 6552 9988"_s}}),
            contactRow({{F::HomePhone, u"问前台"_s}, {F::Mobile, u"+8613900139000"_s}}),
            contactRow({{F::Mobile, u"12345"_s}, {F::Notes, u"13800138000"_s}}),
            contactRow({}),
    };
}

} // namespace

void tst_PhoneRewrite::threeForms_data()
{
    QTest::addColumn<PhoneForm>("form");
    QTest::addColumn<QStringList>("texts"); // row:field=text of every change
    QTest::addColumn<int>("alreadyInForm");
    QTest::newRow("national") << PhoneForm::National
                              << QStringList{u"0:4=010 6552 9988"_s, u"0:6=138 0013 8000"_s, u"1:6=139 0013 9000"_s} << 0;
    QTest::newRow("international") << PhoneForm::International
                                   << QStringList{u"0:4=+86 10 6552 9988"_s, u"0:6=+86 138 0013 8000"_s,
                                                  u"1:6=+86 139 0013 9000"_s}
                                   << 0;
    QTest::newRow("E.164") << PhoneForm::E164 << QStringList{u"0:4=+861065529988"_s, u"0:6=+8613800138000"_s} << 1;
}

void tst_PhoneRewrite::threeForms()
{
    QFETCH(PhoneForm, form);
    QFETCH(QStringList, texts);
    QFETCH(int, alreadyInForm);
    const PhoneRewrite rewrite = rewritePhoneCells(sampleRows(), phoneFields(), form, m_phones);
    QStringList found;
    for (const PhoneRewrite::Change &c : rewrite.changes)
        found << QString::number(c.row) + u':' + QString::number(c.field) + u'=' + c.text;
    QCOMPARE(found, texts);
    // "问前台" and "12345" stay; the notes are no phone cell.
    QCOMPARE(rewrite.invalidCells, 2);
    QCOMPARE(rewrite.alreadyInFormCells, alreadyInForm);
}

void tst_PhoneRewrite::onlyTheFieldsAsked()
{
    const PhoneRewrite rewrite =
            rewritePhoneCells(sampleRows(), {F::FamilyName, F::Mobile, F::Notes}, PhoneForm::E164, m_phones);
    QCOMPARE(rewrite.changes.size(), 1u);
    QCOMPARE(rewrite.changes[0].field, int(F::Mobile));
    QCOMPARE(rewrite.invalidCells, 1);
}

void tst_PhoneRewrite::longList()
{
    // Many slices: the changes come back in row order.
    std::vector<PackedRow> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back(contactRow({{F::Mobile, u"139-0013-"_s + QString::number(1000 + i % 9000)}}));
    const PhoneRewrite rewrite = rewritePhoneCells(rows, phoneFields(), PhoneForm::E164, m_phones);
    QCOMPARE(rewrite.changes.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(rewrite.changes[i].row, int(i));
    QCOMPARE(rewrite.changes[5].text, u"+8613900131005"_s);
}

QTEST_APPLESS_MAIN(tst_PhoneRewrite)
#include "tst_phonerewrite.moc"
