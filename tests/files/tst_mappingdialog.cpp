#include "files/HeaderMappingDialog.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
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

    // The table has the focus from the start; the arrow keys go from row to
    // row and change no mapping.
    void arrowsMoveBetweenRows()
    {
        HeaderCsvSource source(kAddressBook);
        const HeaderTable &table = source.table();
        const std::vector<int> guessed = guessHeaderMapping(table.titles);
        HeaderMappingDialog dialog(source, guessed);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("mappingTable"));
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentRow(), 0);
        QVERIFY(!grid->accessibleName().isEmpty());
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 2);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(dialog.mapping(), guessed);
    }

    // A row's mapping changes when its choices are opened and one is taken.
    void openingTheChoicesChangesTheRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << 0;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0;
    }

    void openingTheChoicesChangesTheRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HeaderCsvSource source(kAddressBook);
        const HeaderTable &table = source.table();
        const std::vector<int> guessed = guessHeaderMapping(table.titles);
        HeaderMappingDialog dialog(source, guessed);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("mappingTable"));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("target1"));
        QTRY_VERIFY(combo->view()->isVisible());
        const int before = combo->currentIndex();
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentIndex(), before + 1);
        std::vector<int> expected = guessed;
        expected[1] = combo->currentData().toInt();
        QCOMPARE(dialog.mapping(), expected);
        QCOMPARE(QApplication::focusWidget(), grid);
    }

private:
    static constexpr const char *kAddressBook = "Name,Phone,Email\r\n张三,13811112222,zhangsan@example.com\r\n";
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
