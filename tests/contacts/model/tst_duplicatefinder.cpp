#include "ContactRows.h"

#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"

#include <QTest>

#include <map>
#include <random>
#include <set>

using namespace Qt::StringLiterals;
namespace F = ContactField;

using Rows = std::vector<int>;

class tst_DuplicateFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groups_data();
    void groups();
    void reasonsAndWhy();
    void importedDuplicates();
    void agreesWithComparingEveryPair();
    void rowsRemovedByAMerge();

private:
    std::vector<DuplicateGroup> find(const std::vector<PackedRow> &rows) const
    {
        return DuplicateFinder(m_phones, NameFold::instance()).find(rows);
    }

    PhoneNumbers m_phones{u"CN"_s};
};

void tst_DuplicateFinder::groups_data()
{
    QTest::addColumn<std::vector<PackedRow>>("rows");
    QTest::addColumn<std::vector<Rows>>("groups");
    QTest::addColumn<std::vector<bool>>("byNameOnly");

    QTest::newRow("no duplicates") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"李娜"_s}, {F::Mobile, u"13900139000"_s}}),
            contactRow({})}
                                   << std::vector<Rows>{} << std::vector<bool>{};
    QTest::newRow("mobile in two forms") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"138-0013-8000"_s}}),
            contactRow({{F::FamilyName, u"李娜"_s}}),
            contactRow({{F::FamilyName, u"Wei Zhang"_s}, {F::Mobile, u"+86 13800138000"_s}})}
                                         << std::vector<Rows>{{0, 2}} << std::vector<bool>{false};
    QTest::newRow("number in different phone fields") << std::vector<PackedRow>{
            contactRow({{F::WorkPhone, u"(010) 6552 9988"_s}}),
            contactRow({{F::HomePhone, u"+86 10 6552 9988"_s}})}
                                                      << std::vector<Rows>{{0, 1}} << std::vector<bool>{false};
    QTest::newRow("e-mail, case and space") << std::vector<PackedRow>{
            contactRow({{F::Email, u" Zhang.Wei@Example.com "_s}}),
            contactRow({{F::Email, u"zhang.wei@example.com"_s}}),
            contactRow({{F::Email, u"无"_s}}),
            contactRow({{F::Email, u"无"_s}})}
                                            << std::vector<Rows>{{0, 1}} << std::vector<bool>{false};
    QTest::newRow("Traditional name: 同名") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13900139000"_s}})}
                                            << std::vector<Rows>{{0, 1}} << std::vector<bool>{true};
    QTest::newRow("name split over two fields") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张"_s}, {F::GivenName, u"伟"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}})}
                                                << std::vector<Rows>{{0, 1}} << std::vector<bool>{true};
    // A shares a number with C, C an address with D: one group of three,
    // joined transitively. C's name is B's too: C is also in a 同名 group.
    QTest::newRow("contact in two relations and a same name") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"甲"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"乙"_s}}),
            contactRow({{F::FamilyName, u"乙"_s}, {F::WorkPhone, u"13800138000"_s}, {F::Email, u"b@c.cn"_s}}),
            contactRow({{F::FamilyName, u"丙"_s}, {F::Email, u"B@C.CN"_s}})}
            << std::vector<Rows>{{0, 2, 3}, {1, 2}} << std::vector<bool>{false, true};
    QTest::newRow("a same name within a group is no 同名 group") << std::vector<PackedRow>{
            contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"13800138000"_s}}),
            contactRow({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"138 0013 8000"_s}})}
            << std::vector<Rows>{{0, 1}} << std::vector<bool>{false};
    std::vector<PackedRow> common;
    for (int i = 0; i <= DuplicateFinder::kMaxSameName; ++i)
        common.push_back(contactRow({{F::FamilyName, u"张伟"_s}, {F::Mobile, u"1390013900"_s + QString::number(i % 10)}}));
    QTest::newRow("a name too common for a 同名 group") << common << std::vector<Rows>{} << std::vector<bool>{};
    QTest::newRow("two groups apart") << std::vector<PackedRow>{
            contactRow({{F::Mobile, u"13800138000"_s}}),
            contactRow({{F::Email, u"a@b.cn"_s}}),
            contactRow({{F::Mobile, u"13800138000"_s}}),
            contactRow({{F::Email, u"a@b.cn"_s}, {F::Mobile, u"13900139000"_s}})}
                                      << std::vector<Rows>{{0, 2}, {1, 3}} << std::vector<bool>{false, false};
    QTest::newRow("garbage compared by digits") << std::vector<PackedRow>{
            contactRow({{F::Mobile, u"电话12345"_s}}),
            contactRow({{F::Mobile, u"1-2345"_s}}),
            contactRow({{F::Mobile, u"110"_s}}),
            contactRow({{F::Mobile, u"110"_s}})}
                                                << std::vector<Rows>{{0, 1}} << std::vector<bool>{false};
    QTest::newRow("extension tells colleagues apart") << std::vector<PackedRow>{
            contactRow({{F::WorkPhone, u"010-65529988转801"_s}}),
            contactRow({{F::WorkPhone, u"010-65529988转802"_s}})}
                                                      << std::vector<Rows>{} << std::vector<bool>{};
}

void tst_DuplicateFinder::groups()
{
    QFETCH(std::vector<PackedRow>, rows);
    QFETCH(std::vector<Rows>, groups);
    QFETCH(std::vector<bool>, byNameOnly);
    const std::vector<DuplicateGroup> found = find(rows);
    std::vector<Rows> foundRows;
    std::vector<bool> foundByName;
    for (const DuplicateGroup &g : found) {
        foundRows.push_back(g.rows);
        foundByName.push_back(g.joinedByNameOnly);
    }
    QCOMPARE(foundRows, groups);
    QCOMPARE(foundByName, byNameOnly);
}

void tst_DuplicateFinder::reasonsAndWhy()
{
    const std::vector<PackedRow> rows{
            contactRow({{F::FamilyName, u"張偉"_s}, {F::Mobile, u"138 0013 8000"_s}, {F::Email, u"w@x.cn"_s}}),
            contactRow({{F::FamilyName, u"张伟"_s}, {F::HomePhone, u"13800138000"_s}, {F::Email, u"W@X.cn"_s}}),
    };
    const std::vector<DuplicateGroup> found = find(rows);
    QCOMPARE(found.size(), 1u);
    const DuplicateGroup &g = found.front();
    QCOMPARE(g.reasons, DuplicateReason::Phone | DuplicateReason::Email | DuplicateReason::Name);
    QCOMPARE(g.phones, QStringList{u"+8613800138000"_s});
    QCOMPARE(g.emails, QStringList{u"w@x.cn"_s});
    QCOMPARE(g.names, QStringList{u"张伟"_s});
    QVERIFY(!g.joinedByNameOnly);
    QCOMPARE(g.why(), u"电话相同（+8613800138000）；E-mail相同（w@x.cn）；同名（张伟）"_s);
}

void tst_DuplicateFinder::importedDuplicates()
{
    // Rows 0-1 were there, 2-4 imported: 2 repeats row 0, 3 and 4 repeat
    // each other only.
    const std::vector<PackedRow> rows{
            contactRow({{F::Mobile, u"13800138000"_s}}),
            contactRow({{F::Mobile, u"13900139000"_s}}),
            contactRow({{F::Mobile, u"+86 138 0013 8000"_s}}),
            contactRow({{F::Email, u"n@m.cn"_s}}),
            contactRow({{F::Email, u"n@m.cn"_s}}),
    };
    QCOMPARE(DuplicateFinder::countJoiningEarlierRows(find(rows), 2), 1);
    QCOMPARE(DuplicateFinder::countJoiningEarlierRows(find(rows), 5), 0);
}

// A few hundred contacts drawn from small pools of numbers, addresses and
// names: the groups are the connected sets that comparing every pair gives.
void tst_DuplicateFinder::agreesWithComparingEveryPair()
{
    std::mt19937 random(11);
    const QStringList numbers{u"13800138000"_s, u"+86 138 0013 8001"_s, u"010-65529988"_s, u"(010) 6552 9988"_s,
                              u"+852 2345 6789"_s, u"0755-1234567"_s, QString(), QString(), QString()};
    const QStringList mails{u"a@b.cn"_s, u"A@B.CN"_s, u"c@d.cn"_s, QString(), QString(), QString(), QString()};
    const QStringList names{u"张伟"_s, u"張偉"_s, u"李娜"_s, u"王芳"_s, u"刘洋"_s, u"陈静"_s, QString()};
    std::vector<PackedRow> rows;
    for (int i = 0; i < 300; ++i) {
        auto pick = [&random](const QStringList &list) { return list[int(random() % unsigned(list.size()))]; };
        // Most contacts get a unique number, so that groups stay small.
        const QString own = u"139"_s + QString::number(10000000 + i);
        rows.push_back(contactRow({{F::FamilyName, random() % 8 == 0 ? pick(names) : u"人"_s + QString::number(i)},
                                   {F::Mobile, random() % 10 == 0 ? pick(numbers) : own},
                                   {F::Email, random() % 10 == 0 ? pick(mails) : QString()}}));
    }
    const DuplicateFinder finder(m_phones, NameFold::instance());
    std::vector<int> component(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        component[i] = int(i);
    auto root = [&component](int i) {
        while (component[size_t(i)] != i)
            i = component[size_t(i)];
        return i;
    };
    std::vector<DuplicateFinder::Keys> keys;
    for (const PackedRow &row : rows)
        keys.push_back(finder.keysOf(row));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            const DuplicateFinder::Keys &a = keys[i];
            const DuplicateFinder::Keys &b = keys[j];
            bool shared = false;
            for (const QString &k : a.phones)
                shared = shared || std::find(b.phones.begin(), b.phones.end(), k) != b.phones.end();
            for (const QString &k : a.emails)
                shared = shared || std::find(b.emails.begin(), b.emails.end(), k) != b.emails.end();
            if (shared)
                component[size_t(root(int(j)))] = root(int(i));
        }
    std::map<int, Rows> expected;
    for (std::size_t i = 0; i < rows.size(); ++i)
        expected[root(int(i))].push_back(int(i));
    std::vector<Rows> strong;
    for (auto &[r, members] : expected)
        if (members.size() > 1)
            strong.push_back(members);
    // Same names: every name's contacts, unless they are one group already.
    std::map<QString, Rows> byName;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!keys[i].name.isEmpty())
            byName[keys[i].name].push_back(int(i));
    std::vector<Rows> named;
    for (auto &[name, members] : byName) {
        std::set<int> roots;
        for (int r : members)
            roots.insert(root(r));
        if (members.size() > 1 && members.size() <= size_t(DuplicateFinder::kMaxSameName) && roots.size() > 1)
            named.push_back(members);
    }
    std::sort(strong.begin(), strong.end());
    std::sort(named.begin(), named.end());
    std::vector<Rows> foundStrong;
    std::vector<Rows> foundNamed;
    for (const DuplicateGroup &g : finder.find(rows))
        (g.joinedByNameOnly ? foundNamed : foundStrong).push_back(g.rows);
    std::sort(foundNamed.begin(), foundNamed.end());
    QVERIFY(!strong.empty());
    QVERIFY(!named.empty());
    QCOMPARE(foundStrong, strong);
    QCOMPARE(foundNamed, named);
}

void tst_DuplicateFinder::rowsRemovedByAMerge()
{
    std::vector<DuplicateGroup> groups(3);
    groups[0].rows = {0, 2, 5};
    groups[1].rows = {2, 7};
    groups[2].rows = {6, 9};
    // Rows 2 and 5 were merged into row 0.
    DuplicateFinder::removeRows(groups, {2, 5});
    QCOMPARE(groups.size(), 1u);
    QCOMPARE(groups[0].rows, (Rows{4, 7}));
}

QTEST_APPLESS_MAIN(tst_DuplicateFinder)
#include "tst_duplicatefinder.moc"
