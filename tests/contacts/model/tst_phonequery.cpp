#include "contacts/model/PhoneNumbers.h"
#include "contacts/model/PhoneQuery.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_PhoneQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void notAPhoneQuery_data();
    void notAPhoneQuery();

private:
    PhoneNumbers m_phones{u"CN"_s};
};

void tst_PhoneQuery::matches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain finds international") << u"13800138000"_s << u"+86 138-0013-8000"_s << true;
    QTest::newRow("international finds plain") << u"+86 138 0013 8000"_s << u"13800138000"_s << true;
    QTest::newRow("0086 finds dashes") << u"0086-13800138000"_s << u"手机 138-0013-8000 (常用)"_s << true;
    QTest::newRow("fixed with trunk 0") << u"010-65529988"_s << u"+86 10 6552 9988"_s << true;
    QTest::newRow("fixed in brackets") << u"+86 10 6552 9988"_s << u"(010) 6552 9988"_s << true;
    QTest::newRow("part of a number") << u"0013 8000"_s << u"138-0013-8000"_s << true;
    QTest::newRow("Hong Kong") << u"+852 2345 6789"_s << u"00852-2345-6789"_s << true;
    QTest::newRow("another number") << u"13800138000"_s << u"13800138001"_s << false;
    QTest::newRow("digits of two numbers do not join") << u"80001390"_s << u"13800138000，13900139000"_s << false;
    QTest::newRow("letters break a run") << u"12345678"_s << u"1234 ab 5678"_s << false;
}

void tst_PhoneQuery::matches()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const std::optional<PhoneQuery> q = PhoneQuery::fromQuery(query, m_phones);
    QVERIFY(q);
    QCOMPARE(q->matches(text), found);
}

void tst_PhoneQuery::notAPhoneQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("few digits") << u"110"_s;
    QTest::newRow("letters") << u"张伟 138"_s;
    QTest::newRow("e-mail") << u"12345@qq.com"_s;
    QTest::newRow("empty") << QString();
}

void tst_PhoneQuery::notAPhoneQuery()
{
    QFETCH(QString, query);
    QVERIFY(!PhoneQuery::fromQuery(query, m_phones));
}

QTEST_APPLESS_MAIN(tst_PhoneQuery)
#include "tst_phonequery.moc"
