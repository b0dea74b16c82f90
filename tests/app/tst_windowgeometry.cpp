#include "ScriptedRuntime.h"

#include "app/frmMain.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

// The main window on real screen sizes. CTest runs this program once per
// screen, with the offscreen platform given that screen, and picks the row
// of the same name; run by hand, a row whose screen is not the platform's
// is skipped.
class tst_WindowGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("designedSize"); // false: the available area, maximised
        QTest::newRow("1366x768") << QSize(1366, 768) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    }

    void fitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, designedSize);
        QScreen *platformScreen = QGuiApplication::primaryScreen();
        if (platformScreen->geometry().size() != screen)
            QSKIP("the platform's screen is another size; CTest runs this row on its own screen");

        ScriptedRuntime runtime;
        runtime.screenWidthPixels = screen.width();
        runtime.screenHeightPixels = screen.height();
        runtime.availablePixels = platformScreen->availableGeometry();
        frmMain form(runtime);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();

        if (designedSize) {
            QCOMPARE(form.WindowState(), 0);
            QCOMPARE(form.ScaleWidth(), 26915.0);
            QCOMPARE(form.MSFlexGrid1->Width(), 26795.0);
        } else {
            QTRY_COMPARE(form.WindowState(), 2);
            QVERIFY(form.ScaleWidth() < 26915.0);
            // The layout fits the grid into the area the window took.
            QTRY_COMPARE(form.MSFlexGrid1->Width(), form.ScaleWidth() - 120);
            QCOMPARE(form.MSFlexGrid1->Height(), form.ScaleHeight() - 810);
            QCOMPARE(form.Command1[frmMain::AddButton]->Top(), form.ScaleHeight() - 562.5);
        }

        const QRect area = platformScreen->availableGeometry();
        auto onScreen = [&](QWidget *widget, const char *what) {
            const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            QVERIFY2(area.contains(global),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves the screen")
                                    .arg(QLatin1String(what)).arg(global.x()).arg(global.y()).arg(global.width()).arg(global.height())));
        };
        QVERIFY2(area.contains(form.frameGeometry()), "the window's frame leaves the screen");
        onScreen(form.menuBar(), "the menu bar");
        onScreen(form.StatusBar, "the status bar");
        for (CommandButton *button : form.Command1)
            onScreen(button, qPrintable(button->Caption()));
        // The grid's first columns and its header row are in view.
        const QRect gridGlobal(form.MSFlexGrid1->mapToGlobal(QPoint(0, 0)), QSize(100, 40));
        QVERIFY(area.contains(gridGlobal));
    }

    // However small the user makes the window, the seven buttons stay whole
    // in view and are drawn in front of the status bar.
    void minimumSizeKeepsTheButtons()
    {
        ScriptedRuntime runtime;
        frmMain form(runtime);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(100, 100);
        QTRY_VERIFY(form.width() >= form.minimumWidth());
        QCoreApplication::processEvents();
        QWidget *client = form.centralWidget();
        for (CommandButton *button : form.Command1) {
            QVERIFY2(client->rect().contains(button->geometry()), qPrintable(button->Caption()));
            // In front of the status bar: the button comes later among the
            // client's children, so it is painted over the bar.
            QVERIFY(client->children().indexOf(button) > client->children().indexOf(form.StatusBar));
        }
        QVERIFY(form.StatusBar->geometry().intersects(form.Command1[frmMain::AddButton]->geometry()));
    }
};

QTEST_MAIN(tst_WindowGeometry)
#include "tst_windowgeometry.moc"
