#include "files/format/ForeignCsv.h"
#include "files/format/HeaderCsvFormat.h"

#include <QStringEncoder>
#include <QTest>

// How Open tells another program's contacts from a list of its own.
class tst_ForeignCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLine_data();
    void firstLine();
};

void tst_ForeignCsv::firstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("titles");

    QByteArray list;
    for (int i = 0; i < 21; ++i)
        list += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
    list += "\r\n";
    QTest::newRow("a list of its own") << list << 21 << false;
    QTest::newRow("three columns") << QByteArray("Name,Phone,Email\r\nLi Na,1,a@b.cn\r\n") << 3 << false;
    QTest::newRow("a quoted comma is one field") << QByteArray("\"a,b\",c\r\n") << 2 << false;
    QTest::newRow("a quoted line break stays in the line") << QByteArray("\"a\r\nb\",c,d\r\n") << 3 << false;
    QTest::newRow("no line end") << QByteArray("a,b") << 2 << false;
    QTest::newRow("empty") << QByteArray() << 0 << false;
    QTest::newRow("GB18030 titles") << QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("姓名,手机\r\n张伟,1\r\n"))) << 2 << false;
    QTest::newRow("the header-row export") << writeHeaderCsv({}) << 21 << true;
}

void tst_ForeignCsv::firstLine()
{
    QFETCH(QByteArray, bytes);
    QTEST(csvFirstLineFields(bytes), "fields");
    QTEST(startsWithContactTitles(bytes), "titles");
}

QTEST_APPLESS_MAIN(tst_ForeignCsv)
#include "tst_foreigncsv.moc"
