#include "files/HeaderMappingDialog.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// The size the mapping dialog opens in, on a full-HD desktop: every title,
// choice and first value shown whole when the screen has room for them,
// never larger than the screen.
class tst_MappingDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensLargeEnough_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<bool>("whole");
        QTest::newRow("address book") << QByteArray("Name,Phone,Email\r\n张三,13811112222,zhangsan@example.com\r\n"
                                                     "Li Lei,+86 10 6666 7777,lilei@example.com\r\n"
                                                     "\"Smith, John\",555-0100,john@example.com\r\n")
                                      << true;
        QByteArray titles;
        QByteArray values;
        for (int i = 0; i < 60; ++i) {
            titles += (i ? "," : "") + QByteArray("Custom Field ") + QByteArray::number(i);
            values += (i ? "," : "") + QByteArray::number(i);
        }
        QTest::newRow("sixty columns") << titles + "\r\n" + values + "\r\n" << false;
        QTest::newRow("a very long value") << "备注\r\n" + QByteArray(600, 'x') + "\r\n" << false;
    }

    void opensLargeEnough()
    {
        QFETCH(QByteArray, csv);
        QFETCH(bool, whole);
        HeaderCsvSource source(csv);
        HeaderMappingDialog dialog(source, guessHeaderMapping(source.table().titles));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect screen = dialog.screen()->availableGeometry();
        QCOMPARE(screen.width(), 1920);
        QVERIFY2(dialog.width() <= screen.width() && dialog.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
        const auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("mappingTable"));
        QVERIFY(grid);
        if (whole) {
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
            QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        }
    }
};

// A screen of 1920 by 1080 for the offscreen platform, set before the
// application starts.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens":[{"name":"desktop","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    tst_MappingDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mappingdialog.moc"
