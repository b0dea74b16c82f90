#include "model/ContactRows.h"

#include "contacts/DuplicatesDialog.h"
#include "contacts/model/ContactMerge.h"
#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
namespace F = ContactField;

// The dialog over a list in memory: merges are done on it as the window
// would (first row takes the result, the others go), each call recorded.
class tst_DuplicatesDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsOneGroupSideBySide();
    void mergeWithChoices();
    void notDuplicatePassesGroupBy();
    void mergeAllConflictFree();
    void mergedContactStaysInItsSameNameGroup();
    void failedMergeKeepsTheGroup();
    void contactLeftOutOfTheMerge();

private:
    std::unique_ptr<DuplicatesDialog> dialog();
    QString cell(int row, int field) const { return m_rows[size_t(row)].cell(field).toString(); }

    PhoneNumbers m_phones{u"CN"_s};
    std::vector<PackedRow> m_rows;
    std::vector<std::vector<MergeStep>> m_merges; // one entry per undo step
    QList<QByteArray> m_notDuplicates;
    bool m_mergeFails = false;
};

void tst_DuplicatesDialog::init()
{
    m_rows = {
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"138-0013-8000"_s}, {F::City, u"北京"_s}}),
            contactRow({{F::FamilyName, u"李娜"_s}, {F::Email, u"li@na.cn"_s}}),
            contactRow({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"+86 13800138000"_s}, {F::City, u"上海"_s}}),
            contactRow({{F::FamilyName, u"李娜"_s}, {F::Email, u"LI@NA.CN"_s}, {F::Employer, u"星光"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13900139000"_s}}),
    };
    m_merges.clear();
    m_notDuplicates.clear();
    m_mergeFails = false;
}

std::unique_ptr<DuplicatesDialog> tst_DuplicatesDialog::dialog()
{
    DuplicateList list;
    list.contacts = [this](const std::vector<int> &rows) {
        std::vector<PackedRow> out;
        for (int r : rows)
            out.push_back(m_rows[size_t(r)]);
        return out;
    };
    list.merge = [this](const std::vector<MergeStep> &steps) {
        if (m_mergeFails)
            return false;
        m_merges.push_back(steps);
        std::vector<int> removed;
        for (const MergeStep &step : steps) {
            m_rows[size_t(step.rows.front())] = step.merged;
            removed.insert(removed.end(), step.rows.begin() + 1, step.rows.end());
        }
        std::sort(removed.rbegin(), removed.rend());
        for (int r : removed)
            m_rows.erase(m_rows.begin() + r);
        return true;
    };
    list.notDuplicate = [this](const QByteArray &fingerprint) { m_notDuplicates << fingerprint; };
    auto groups = DuplicateFinder(m_phones, NameFold::instance()).find(m_rows);
    return std::make_unique<DuplicatesDialog>(std::move(groups), std::move(list), m_phones);
}

void tst_DuplicatesDialog::showsOneGroupSideBySide()
{
    const auto d = dialog();
    // {0, 2} by the mobile (and the name), {0, 2, 4} by the name only,
    // {1, 3} by the address: in the order of their first rows.
    QCOMPARE(d->groupsLeft(), 3);
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 2}));
    auto *table = d->findChild<QTableWidget *>(u"groupTable"_s);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), int(F::Count) + 1); // the contacts to merge, then the fields
    QCOMPARE(table->columnCount(), 4); // two contacts, the result, keep-both
    QCOMPARE(table->item(F::City + 1, 0)->text(), u"北京"_s);
    QCOMPARE(table->item(F::City + 1, 1)->text(), u"上海"_s);
    // The city and the name must be chosen; the mobile is one number written two ways.
    QVERIFY(d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::City)));
    QVERIFY(d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::FamilyName)));
    QVERIFY(!d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::Mobile)));
    QVERIFY(table->verticalHeaderItem(F::City + 1)->text().startsWith(u"≠"_s));
    QVERIFY(!table->verticalHeaderItem(F::Mobile + 1)->text().startsWith(u"≠"_s));
    QVERIFY(table->item(F::Mobile + 1, 0)->background() != table->item(F::Email + 1, 0)->background());
    QCOMPARE(table->item(F::Mobile + 1, 2)->text(), u"138-0013-8000"_s);
    QVERIFY(d->findChild<QCheckBox *>(u"include_1"_s)->isChecked());
    QCOMPARE(d->findChild<QLabel *>(u"groupWhy"_s)->text(), u"电话相同（+86 138 0013 8000）；同名（张伟）"_s);
}

void tst_DuplicatesDialog::mergeWithChoices()
{
    const auto d = dialog();
    d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::City))->setCurrentIndex(1);
    d->findChild<QCheckBox *>(u"keepBoth_%1"_s.arg(F::City))->setChecked(true);
    QTest::mouseClick(d->findChild<QPushButton *>(u"mergeButton"_s), Qt::LeftButton);
    QCOMPARE(m_merges.size(), 1u);
    QCOMPARE(m_rows.size(), 4u);
    QCOMPARE(cell(0, F::City), u"上海"_s);
    QCOMPARE(cell(0, F::Notes), u"城市：北京"_s);
    QCOMPARE(cell(0, F::FamilyName), u"张伟"_s);
    // Groups come in the order of their first rows: the next is the 同名
    // group of 张伟, now the merged contact and the other one, a row up.
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 3}));
}

void tst_DuplicatesDialog::notDuplicatePassesGroupBy()
{
    const auto d = dialog();
    const QByteArray fingerprint = contactsFingerprint({m_rows[0], m_rows[2]});
    QTest::mouseClick(d->findChild<QPushButton *>(u"notDuplicateButton"_s), Qt::LeftButton);
    QCOMPARE(m_notDuplicates, QList<QByteArray>{fingerprint});
    QVERIFY(m_merges.empty());
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 2, 4}));
    QCOMPARE(m_rows.size(), 5u);
}

void tst_DuplicatesDialog::mergeAllConflictFree()
{
    const auto d = dialog();
    // Only {1, 3} is free of conflicts: {0, 2} differ in name and city, and
    // the 同名 group is never merged in bulk.
    QTest::mouseClick(d->findChild<QPushButton *>(u"mergeAllButton"_s), Qt::LeftButton);
    QCOMPARE(m_merges.size(), 1u);
    QCOMPARE(m_merges[0].size(), 1u);
    QCOMPARE(m_rows.size(), 4u);
    QCOMPARE(cell(1, F::Employer), u"星光"_s);
    QCOMPARE(cell(1, F::Email), u"li@na.cn"_s);
    QCOMPARE(d->groupsLeft(), 2);
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 2}));
}

void tst_DuplicatesDialog::mergedContactStaysInItsSameNameGroup()
{
    const auto d = dialog();
    d->mergeCurrent(); // 0 and 2 into 0
    // The 同名 group {0, 2, 4} is now the merged contact and the other 张伟.
    QCOMPARE(d->groupsLeft(), 2);
    QVERIFY(d->currentGroup()->joinedByNameOnly);
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 3}));
    d->skipCurrent();
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{1, 2}));
    QCOMPARE(d->mergeAllConflictFree(), 1);
    QCOMPARE(m_rows.size(), 3u);
    QVERIFY(!d->currentGroup());
    QVERIFY(!d->findChild<QPushButton *>(u"mergeButton"_s)->isEnabled());
}

void tst_DuplicatesDialog::failedMergeKeepsTheGroup()
{
    const auto d = dialog();
    m_mergeFails = true;
    d->mergeCurrent();
    QCOMPARE(d->groupsLeft(), 3);
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 2}));
    QCOMPARE(m_rows.size(), 5u);
}

void tst_DuplicatesDialog::contactLeftOutOfTheMerge()
{
    const auto d = dialog();
    d->skipCurrent(); // to the 同名 group of 张伟, 張偉 and 张伟
    QCOMPARE(d->currentGroup()->rows, (std::vector<int>{0, 2, 4}));
    QVERIFY(d->currentMerge()->differs(F::FamilyName));
    d->setIncluded(1, false); // 張偉 stays out
    // The choices are the two contacts' that stay in: one name only now.
    QVERIFY(!d->currentMerge()->differs(F::FamilyName));
    QVERIFY(!d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::FamilyName)));
    QVERIFY(d->findChild<QComboBox *>(u"choice_%1"_s.arg(F::Mobile)));
    d->mergeCurrent();
    QCOMPARE(m_merges.size(), 1u);
    QCOMPARE(m_merges[0][0].rows, (std::vector<int>{0, 4}));
    QCOMPARE(m_rows.size(), 4u);
    QCOMPARE(cell(2, F::FamilyName), u"張偉"_s);
    QCOMPARE(cell(0, F::Mobile), u"138-0013-8000"_s);
    // One contact left in cannot be merged.
    d->setIncluded(0, false);
    const std::size_t rowsBefore = m_rows.size();
    d->setIncluded(1, false);
    if (d->currentGroup()) {
        d->mergeCurrent();
        QCOMPARE(m_rows.size(), rowsBefore);
    }
}

QTEST_MAIN(tst_DuplicatesDialog)
#include "tst_duplicatesdialog.moc"
