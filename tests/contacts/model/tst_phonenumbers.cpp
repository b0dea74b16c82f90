#include "contacts/model/PhoneNumbers.h"

#include <QTest>

#include <atomic>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

class tst_PhoneNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameNumber_data();
    void sameNumber();
    void differentNumbers_data();
    void differentNumbers();
    void keyOfText_data();
    void keyOfText();
    void shortPathAgreesWithLibrary();
    void severalNumbersInACell();
    void formatted_data();
    void formatted();
    void otherRegion();
    void keysFromSeveralThreads();

private:
    PhoneNumbers m_cn{u"CN"_s};
};

void tst_PhoneNumbers::sameNumber_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("mobile: spaces and plus") << u"+86 138 0013 8000"_s << u"13800138000"_s;
    QTest::newRow("mobile: 0086 and dashes") << u"0086-13800138000"_s << u"138-0013-8000"_s;
    QTest::newRow("mobile: 86 without plus") << u"8613800138000"_s << u"138 0013 8000"_s;
    QTest::newRow("mobile: full-width digits") << u"１３８００１３８０００"_s << u"13800138000"_s;
    QTest::newRow("mobile: carrier prefix 17951") << u"17951 13800138000"_s << u"13800138000"_s;
    QTest::newRow("mobile 17x") << u"+86 177 1234 5678"_s << u"177-1234-5678"_s;
    QTest::newRow("fixed: parentheses") << u"(010) 6552 9988"_s << u"010-65529988"_s;
    QTest::newRow("fixed: international") << u"+86 10 6552 9988"_s << u"010-65529988"_s;
    QTest::newRow("fixed: three-digit area code") << u"0755-12345678"_s << u"+86 755 1234 5678"_s;
    QTest::newRow("Hong Kong") << u"+852 2345 6789"_s << u"00852-23456789"_s;
    QTest::newRow("Hong Kong without plus") << u"852 2345 6789"_s << u"+852 23456789"_s;
    QTest::newRow("Macao") << u"+853 6612 3456"_s << u"(853) 6612-3456"_s;
    QTest::newRow("Taiwan") << u"+886 2 2345 6789"_s << u"00886-2-23456789"_s;
    QTest::newRow("extension: ext") << u"010-65529988 ext. 123"_s << u"010 6552 9988 x123"_s;
    QTest::newRow("extension: 转") << u"010-65529988转123"_s << u"(010) 6552 9988 ext 123"_s;
    QTest::newRow("extension: 分机") << u"010-65529988 分机 123"_s << u"010-65529988转123"_s;
    QTest::newRow("garbage by digits") << u"电话: 1-2-3-4-5 ?"_s << u"12345?"_s;
    QTest::newRow("too long: digits") << u"ID 1234-5678-9012-3456-78"_s << u"123456789012345678"_s;
    QTest::newRow("surrounding space") << u"  13800138000 "_s << u"13800138000"_s;
}

void tst_PhoneNumbers::sameNumber()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(!m_cn.key(a).isEmpty());
    QCOMPARE(m_cn.key(a), m_cn.key(b));
}

void tst_PhoneNumbers::differentNumbers_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("one digit apart") << u"13800138000"_s << u"13800138001"_s;
    QTest::newRow("area code or none") << u"010-65529988"_s << u"65529988"_s;
    QTest::newRow("other area code") << u"010-65529988"_s << u"021-65529988"_s;
    QTest::newRow("with and without extension") << u"010-65529988 ext 123"_s << u"010-65529988"_s;
    QTest::newRow("other extension") << u"010-65529988转123"_s << u"010-65529988转124"_s;
    QTest::newRow("Hong Kong, not mainland") << u"+852 2345 6789"_s << u"023456789"_s;
    QTest::newRow("Macao, not Hong Kong") << u"+853 6612 3456"_s << u"+852 6612 3456"_s;
    QTest::newRow("Taiwan, not mainland") << u"+886 2 2345 6789"_s << u"+86 2 2345 6789"_s;
    QTest::newRow("garbage, other digits") << u"abc 12345"_s << u"abc 12346"_s;
}

void tst_PhoneNumbers::differentNumbers()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(m_cn.key(a) != m_cn.key(b));
}

void tst_PhoneNumbers::keyOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("mobile") << u"138-0013-8000"_s << u"+8613800138000"_s;
    QTest::newRow("fixed") << u"(010) 6552 9988"_s << u"+861065529988"_s;
    QTest::newRow("extension") << u"010-65529988转123"_s << u"+861065529988;ext=123"_s;
    QTest::newRow("Hong Kong") << u"+852 2345 6789"_s << u"+85223456789"_s;
    QTest::newRow("too long for a number: digits") << u"Tel 1101201191234567890"_s << u"#1101201191234567890"_s;
    QTest::newRow("too few digits") << u"110"_s << QString();
    QTest::newRow("no digits") << u"无"_s << QString();
    QTest::newRow("dash") << u"-"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_PhoneNumbers::keyOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(m_cn.key(text), key);
}

// The short path for the usual mainland forms must give exactly the key
// libphonenumber gives, for every prefix and every way of writing.
void tst_PhoneNumbers::shortPathAgreesWithLibrary()
{
    std::mt19937 random(7);
    auto digits = [&random](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(random() % 10));
        return s;
    };
    const QStringList forms{u"%1"_s, u"+86 %1"_s, u"0086-%1"_s, u"+86(%1)"_s, u"%1 "_s};
    for (int prefix = 100; prefix < 200; ++prefix)
        for (int i = 0; i < 20; ++i) {
            const QString mobile = QString::number(prefix) + digits(8);
            for (const QString &form : forms) {
                const QString text = form.arg(mobile.left(3) + u'-' + mobile.mid(3, 4) + u' ' + mobile.mid(7));
                QVERIFY2(m_cn.key(text) == m_cn.keyByLibrary(text), qPrintable(text));
            }
        }
    for (int length = 9; length <= 11; ++length)
        for (int i = 0; i < 500; ++i) {
            const QString fixed = u'0' + QString::number(1 + int(random() % 9)) + digits(length - 1);
            const QString dashed = fixed.left(4) + u'-' + fixed.mid(4);
            QVERIFY2(m_cn.key(fixed) == m_cn.keyByLibrary(fixed), qPrintable(fixed));
            QVERIFY2(m_cn.key(dashed) == m_cn.keyByLibrary(dashed), qPrintable(dashed));
        }
}

void tst_PhoneNumbers::severalNumbersInACell()
{
    std::vector<QString> keys;
    m_cn.appendKeys(u"13800138000，010-65529988; 无、+852 2345 6789"_s, keys);
    QCOMPARE(keys, (std::vector<QString>{u"+8613800138000"_s, u"+861065529988"_s, u"+85223456789"_s}));
}

void tst_PhoneNumbers::formatted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PhoneForm>("form");
    QTest::addColumn<QString>("expected"); // null: not a valid number
    QTest::newRow("mobile national") << u"+86 13800138000"_s << PhoneForm::National << u"138 0013 8000"_s;
    QTest::newRow("mobile international") << u"138-0013-8000"_s << PhoneForm::International << u"+86 138 0013 8000"_s;
    QTest::newRow("mobile E.164") << u"138 0013 8000"_s << PhoneForm::E164 << u"+8613800138000"_s;
    QTest::newRow("fixed national") << u"+86 10 6552 9988"_s << PhoneForm::National << u"010 6552 9988"_s;
    QTest::newRow("fixed international") << u"(010) 6552 9988"_s << PhoneForm::International << u"+86 10 6552 9988"_s;
    QTest::newRow("Hong Kong stays international") << u"00852 23456789"_s << PhoneForm::National << u"+852 2345 6789"_s;
    QTest::newRow("extension national") << u"010-65529988转123"_s << PhoneForm::National << u"010 6552 9988 ext. 123"_s;
    QTest::newRow("extension kept in E.164") << u"010-65529988 x123"_s << PhoneForm::E164 << u"+861065529988 ext. 123"_s;
    QTest::newRow("two numbers, separator kept") << u"13800138000，+86 139 0013 9000"_s << PhoneForm::E164
                                                << u"+8613800138000，+8613900139000"_s;
    QTest::newRow("invalid mobile") << u"12345678901"_s << PhoneForm::E164 << QString();
    QTest::newRow("no area code") << u"65529988"_s << PhoneForm::National << QString();
    QTest::newRow("one invalid piece") << u"13800138000; 123"_s << PhoneForm::E164 << QString();
    QTest::newRow("garbage") << u"问前台"_s << PhoneForm::International << QString();
    QTest::newRow("empty") << QString() << PhoneForm::International << QString();
}

void tst_PhoneNumbers::formatted()
{
    QFETCH(QString, text);
    QFETCH(PhoneForm, form);
    QFETCH(QString, expected);
    const std::optional<QString> result = m_cn.formatted(text, form);
    if (expected.isNull()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, expected);
    }
}

void tst_PhoneNumbers::otherRegion()
{
    const PhoneNumbers hk(u"HK"_s);
    QCOMPARE(hk.region(), u"HK"_s);
    QCOMPARE(hk.key(u"2345 6789"_s), u"+85223456789"_s);
    QCOMPARE(hk.formatted(u"23456789"_s, PhoneForm::National).value_or(QString()), u"2345 6789"_s);
    QCOMPARE(PhoneNumbers(u"ZZ"_s).region(), u"CN"_s);
}

void tst_PhoneNumbers::keysFromSeveralThreads()
{
    // The cache and libphonenumber shared by the threads of a scan.
    const QStringList texts{u"+852 2345 6789"_s, u"010-65529988转123"_s, u"+886 2 2345 6789"_s, u"abc 12345"_s};
    QStringList expected;
    for (const QString &t : texts)
        expected << m_cn.keyByLibrary(t);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (m_cn.key(texts[i % texts.size()] + QString(i % 7, u' ')) != expected[i % texts.size()])
                    ++wrong;
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_APPLESS_MAIN(tst_PhoneNumbers)
#include "tst_phonenumbers.moc"
