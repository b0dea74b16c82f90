#include "contacts/model/NameFold.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_NameFold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameName_data();
    void sameName();
    void differentNames_data();
    void differentNames();
    void simplifiedKeepsLength();

private:
    const NameFold &m_fold = NameFold::instance();
};

void tst_NameFold::initTestCase()
{
    QVERIFY2(m_fold.hasConversion(), "OpenCC's t2s.json was not found");
}

void tst_NameFold::sameName_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("Traditional") << u"張偉"_s << u"张伟"_s;
    QTest::newRow("Traditional, longer") << u"歐陽麗華"_s << u"欧阳丽华"_s;
    QTest::newRow("mixed forms") << u"陳曉東"_s << u"陈晓東"_s;
    QTest::newRow("full width Latin") << u"ＺＨＡＮＧ Ｗｅｉ"_s << u"Zhang Wei"_s;
    QTest::newRow("case") << u"ZHANG WEI"_s << u"zhang wei"_s;
    QTest::newRow("spaces") << u" 张  伟 "_s << u"张伟"_s;
    QTest::newRow("ideographic space") << u"张\u3000伟"_s << u"张伟"_s;
    QTest::newRow("full width digits") << u"李四２"_s << u"李四2"_s;
}

void tst_NameFold::sameName()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(m_fold.fold(a), m_fold.fold(b));
}

void tst_NameFold::differentNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("another given name") << u"张伟"_s << u"张卫"_s;
    QTest::newRow("order") << u"伟张"_s << u"张伟"_s;
    QTest::newRow("Latin letters") << u"Zhang Wei"_s << u"Zhang Wen"_s;
}

void tst_NameFold::differentNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(m_fold.fold(a) != m_fold.fold(b));
}

void tst_NameFold::simplifiedKeepsLength()
{
    const QString text = u"查找張偉和ABC"_s;
    const QString simple = m_fold.toSimplified(text);
    QCOMPARE(simple, u"查找张伟和ABC"_s);
    QCOMPARE(m_fold.toSimplified(u"张伟"_s), u"张伟"_s);
}

QTEST_APPLESS_MAIN(tst_NameFold)
#include "tst_namefold.moc"
