#include "find/model/FindPattern.h"
#include "find/model/PinyinCache.h"
#include "find/model/TextFold.h"

#include <QTest>

// Whether a cell's text holds a query: folding, then pinyin.
class tst_FindPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");

        // The text itself, folded.
        QTest::newRow("substring") << "138" << "电话 13800138000" << true;
        QTest::newRow("case of the query") << "WANG" << "wang@example.com" << true;
        QTest::newRow("case of the text") << "wang" << "Wang Fang" << true;
        QTest::newRow("full-width letters in the text") << "abc" << "ＡＢＣ公司" << true;
        QTest::newRow("full-width query, half-width text") << "Ａ１" << "room a1" << true;
        QTest::newRow("full-width digits") << "010" << "０１０-８８８８" << true;
        QTest::newRow("ideographic space is a space") << "a b" << "a　b" << true;
        QTest::newRow("half-width katakana") << "ｶﾀ" << "カタカナ" << true;
        QTest::newRow("not a substring") << "abd" << "abc" << false;
        QTest::newRow("Chinese query") << "伟" << "张伟" << true;
        QTest::newRow("Chinese query, other text") << "伟" << "张卫" << false;
        QTest::newRow("empty text") << "a" << "" << false;
        QTest::newRow("beyond the plane") << "𠀀" << "x𠀀y" << true;

        // Pinyin: each Han character spells a beginning of its syllable.
        QTest::newRow("initials") << "zw" << "张伟" << true;
        QTest::newRow("full pinyin") << "zhangwei" << "张伟" << true;
        QTest::newRow("full then initial") << "zhangw" << "张伟" << true;
        QTest::newRow("initial then full") << "zwei" << "张伟" << true;
        QTest::newRow("zh as the initial") << "zhw" << "张伟" << true;
        QTest::newRow("a beginning of the last syllable") << "zhangwe" << "张伟" << true;
        QTest::newRow("pinyin in capitals") << "ZW" << "张伟" << true;
        QTest::newRow("full-width pinyin") << "ｚｗ" << "张伟" << true;
        QTest::newRow("one character") << "z" << "张" << true;
        QTest::newRow("inside a longer text") << "zhangwei" << "经理张伟先生" << true;
        QTest::newRow("Han and pinyin mixed") << "张w" << "张伟" << true;
        QTest::newRow("Latin letters among Han") << "akf" << "A卡飞" << true;
        QTest::newRow("three characters") << "lxm" << "李小明" << true;
        QTest::newRow("ü as u") << "lu" << "吕" << true;
        QTest::newRow("ü as v") << "lv" << "吕" << true;
        QTest::newRow("nv for 女") << "nvshi" << "女士" << true;
        QTest::newRow("not from the middle of a syllable") << "hangwei" << "张伟" << false;
        QTest::newRow("more than the syllable") << "zhangweii" << "张伟" << false;
        QTest::newRow("order counts") << "wz" << "张伟" << false;
        QTest::newRow("characters must be next to each other") << "zw" << "张三伟" << false;
        QTest::newRow("other characters") << "zw" << "李明" << false;
        QTest::newRow("other Chinese text") << "zhangwei" << "王芳 北京市朝阳区" << false;
        QTest::newRow("a letter no character starts with") << "v" << "李明王芳" << false;
        QTest::newRow("digits do not spell pinyin") << "1" << "张伟" << false;
        QTest::newRow("pinyin needs letters, not their order") << "gnahz" << "张" << false;

        // Traditional and Simplified find each other.
        QTest::newRow("Simplified finds Traditional") << "张伟" << "經理張偉" << true;
        QTest::newRow("Traditional finds Simplified") << "張偉" << "张伟" << true;
        QTest::newRow("pinyin finds Traditional") << "zw" << "張偉" << true;
        QTest::newRow("Traditional, other name") << "張偉" << "张卫" << false;

        // A phone number finds the same number written otherwise.
        QTest::newRow("mobile, plain finds international") << "13800138000" << "+86 138-0013-8000" << true;
        QTest::newRow("mobile, international finds dashes") << "+86 138 0013 8000" << "138-0013-8000" << true;
        QTest::newRow("fixed, area code in brackets") << "010-65529988" << "(010) 6552 9988" << true;
        QTest::newRow("fixed, international") << "01065529988" << "+86 10 6552 9988" << true;
        QTest::newRow("another number") << "13800138000" << "+86 138-0013-8001" << false;
    }

    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(FindPattern(query, &PinyinCache::shared()).matches(text), expected);
    }

    void withoutPinyin()
    {
        // Without the readings only the text itself matches.
        const FindPattern pattern(u"zw", nullptr);
        QVERIFY(!pattern.matches(u"张伟"));
        QVERIFY(pattern.matches(u"ZW"));
    }

    void longQueryMatchesAsSubstring()
    {
        const QString tail(FindPattern::kMaxPinyinQuery, u'x');
        const FindPattern pattern(QStringLiteral("Ａ") + tail, &PinyinCache::shared());
        QVERIFY(pattern.matches(QStringLiteral("--a") + tail + QStringLiteral("--")));
        QVERIFY(!pattern.matches(QStringLiteral("--b") + tail + QStringLiteral("--")));
    }

    void emptyQueryMatchesNothing()
    {
        QVERIFY(FindPattern(u"", &PinyinCache::shared()).isEmpty());
        QVERIFY(!FindPattern(u"", &PinyinCache::shared()).matches(u"anything"));
    }

    void readings_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        QTest::newRow("张") << "张" << "zhang" << "";
        QTest::newRow("伟") << "伟" << "wei" << "";
        QTest::newRow("吕") << "吕" << "lu" << "lv";
        QTest::newRow("Latin letter") << "a" << "" << "";
        QTest::newRow("kana") << "カ" << "" << "";
        QTest::newRow("full-width letter") << "Ａ" << "" << "";
    }

    void readings()
    {
        QFETCH(QString, character);
        QFETCH(QString, first);
        QFETCH(QString, second);
        PinyinCache cache;
        const char32_t c = character.toUcs4().value(0);
        for (int round = 0; round < 2; ++round) { // asked, then from the cache
            const PinyinCache::Readings readings = cache.readingsOf(c);
            QCOMPARE(QString::fromLatin1(readings.first.data(), qsizetype(readings.first.size())), first);
            QCOMPARE(QString::fromLatin1(readings.second.data(), qsizetype(readings.second.size())), second);
        }
    }

    void fold_data()
    {
        QTest::addColumn<uint>("c");
        QTest::addColumn<uint>("expected");
        QTest::newRow("A") << uint(U'A') << uint(U'a');
        QTest::newRow("Ａ") << uint(U'Ａ') << uint(U'a');
        QTest::newRow("１") << uint(U'１') << uint(U'1');
        QTest::newRow("，") << uint(U'，') << uint(U',');
        QTest::newRow("Ä") << uint(U'Ä') << uint(U'ä');
        QTest::newRow("张") << uint(U'张') << uint(U'张');
        QTest::newRow("。 stays") << uint(U'。') << uint(U'。');
    }

    void fold()
    {
        QFETCH(uint, c);
        QFETCH(uint, expected);
        QCOMPARE(uint(foldForFind(char32_t(c))), expected);
    }
};

QTEST_APPLESS_MAIN(tst_FindPattern)
#include "tst_findpattern.moc"
