#include "MainWindowFixture.h"

#include "app/Startup.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/TextBox.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The header row as the window must show it: caption and width in twips of
// contact columns 1 to 21, written out here rather than read from the table
// that builds the grid, so a wrong entry there fails.
struct HeaderCell
{
    const char16_t *caption;
    int width;
};
constexpr HeaderCell kHeaderRow[21] = {
    {u"姓(名)", 1000}, {u"名(英文名)", 1000}, {u"职位", 850},   {u"单位", 1200},  {u"单位电话", 1280},
    {u"家庭电话", 1280}, {u"手机", 1280},     {u"FQQ号", 850},  {u"E-mail", 1750}, {u"地址", 2950},
    {u"城市", 650},     {u"省(州)", 650},     {u"邮编", 650},   {u"国家", 950},   {u"生日", 1050},
    {u"网址", 1750},    {u"QQ号", 950},       {u"身份证", 1850}, {u"备注", 2000},  {u"私", 250},
    {u"分类项", 1450},
};

} // namespace

// Start-up and layout of the main window at 15 twips per pixel.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }

    void startUpGrid()
    {
        FlexGrid &grid = m_fx.grid();
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(grid.Cols(), 22);
        QCOMPARE(grid.FixedRows(), 1);
        QCOMPARE(grid.FixedCols(), 1);
        QCOMPARE(grid.TextMatrix(0, 0), QString());
        for (int c = 1; c <= 21; ++c) {
            QCOMPARE(grid.TextMatrix(0, c), QString::fromUtf16(kHeaderRow[c - 1].caption));
            QCOMPARE(grid.ColWidth(c), kHeaderRow[c - 1].width);
        }
        QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(grid.ColWidth(0), 480);
        QCOMPARE(grid.RowHeight(0), 240);
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(grid.AllowUserResizing(), 3);
        QVERIFY(!grid.FontBold());
        QCOMPARE(m_fx.statusText(), QStringLiteral("行1/1 列1/21"));
        QVERIFY(!m_fx.editor().Visible());
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("Fonaro"));
        // No command line: the Open dialog was asked, before the window showed.
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QCOMPARE(m_fx.runtime().dialogs[0].mode, FileDialogRequest::Open);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
    }

    void startUpGeometry()
    {
        frmMain &form = m_fx.form();
        FlexGrid &grid = m_fx.grid();
        QCOMPARE(grid.Left(), 60.0);
        QCOMPARE(grid.Top(), 60.0);
        QCOMPARE(grid.Width(), 26795.0);
        QCOMPARE(form.ScaleWidth(), 26915.0);
        QCOMPARE(form.ScaleHeight(), 6540.0);
        QCOMPARE(grid.Height(), 5730.0);
        const double lefts[] = {60, 1545, 3030, 4515, 6000, 7485, 8970};
        const char16_t *captions[] = {u"添加", u"删除", u"打开", u"保存", u"复制", u"退出", u"排序"};
        QCOMPARE(form.Command1.size(), size_t(7));
        for (int i = 0; i < 7; ++i) {
            CommandButton *button = form.Command1[i];
            QCOMPARE(button->Index(), i);
            QCOMPARE(button->Left(), lefts[i]);
            QCOMPARE(button->Top(), 5977.5);
            QCOMPARE(button->Width(), 1335.0);
            QCOMPARE(button->Height(), 375.0);
            QCOMPARE(button->Caption(), QString::fromUtf16(captions[i]));
            QVERIFY(button->isVisible());
        }
        // Centred on the 1920 x 1080 pixel screen, whose area holds the
        // designed size; the title bar and borders are assumed before the
        // window is first shown.
        const double outerW = form.ScaleWidth() + 15 * 8;
        const double outerH = form.ScaleHeight() + 15 * (form.menuBar()->sizeHint().height() + 40);
        QCOMPARE(form.Left(), (1920 * 15 - outerW) / 2);
        QCOMPARE(form.Top(), (1080 * 15 - outerH) / 2);
        QCOMPARE(form.WindowState(), 0);
    }

    // The row-number column widens to the largest number and never narrows
    // below its designed 32 pixels.
    void numberColumnFitsItsNumbers_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::newRow("1") << 1;
        QTest::newRow("9999") << 9999;
        QTest::newRow("99999") << 99999;
        QTest::newRow("back to 10") << 10;
    }

    void numberColumnFitsItsNumbers()
    {
        QFETCH(int, contacts);
        FlexGrid &grid = m_fx.grid();
        grid.setRows(100000);
        grid.setRows(contacts + 1);
        grid.setTextMatrix(contacts, 0, QString::number(contacts));
        const int textPixels = grid.fontMetrics().horizontalAdvance(QString::number(contacts));
        // The text, its padding of 3 and 2 pixels and the grid line fit.
        QVERIFY2(grid.ColWidth(0) / 15 >= textPixels + 6,
                 qPrintable(QStringLiteral("%1 px for %2 px of text").arg(grid.ColWidth(0) / 15).arg(textPixels)));
        QVERIFY(grid.ColWidth(0) >= 480);
        if (contacts < 1000)
            QCOMPARE(grid.ColWidth(0), 480);
        // A width the user dragged wider stays.
        grid.setColWidth(0, 3000);
        grid.setRows(contacts + 2);
        QCOMPARE(grid.ColWidth(0), 3000);
    }

    void menus()
    {
        frmMain &form = m_fx.form();
        QStringList titles;
        for (QAction *a : form.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, QStringList({QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("工具(&T)"),
                                      QStringLiteral("帮助(&H)")}));
        QCOMPARE(form.mnFile->title(), QStringLiteral("文件(&F)"));
        QCOMPARE(form.mnHelp->title(), QStringLiteral("帮助(&H)"));
        QStringList file;
        for (QAction *a : form.mnFile->actions())
            file << a->text() + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(file, QStringList({QStringLiteral("新建...(&N)|Ctrl+N"), QStringLiteral("打开...(&O)|Ctrl+O"),
                                    QStringLiteral("最近打开的文件(&R)|"), QStringLiteral("以其他编码重新打开|"),
                                    QStringLiteral("保存(&S)|Ctrl+S"), QStringLiteral("另存为...(&A)|"),
                                    QStringLiteral("导入...(&I)|"), QStringLiteral("导出...(&E)|"),
                                    QStringLiteral("同步...(&Y)|"), QStringLiteral("打印...(&P)|Ctrl+P"),
                                    QStringLiteral("打印预览...(&V)|"), QStringLiteral("导出为 PDF...(&D)|"),
                                    QStringLiteral("退出(&X)|")}));
        QCOMPARE(form.mnHelp->actions().size(), 1);
        QCOMPARE(form.mnAbout->text(), QStringLiteral("关于(&A)"));
        QVERIFY(!form.windowIcon().isNull());
    }

    void resizeLayout_data()
    {
        QTest::addColumn<double>("clientWidth");
        QTest::addColumn<double>("clientHeight");
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<double>("gridHeight");
        QTest::addColumn<double>("buttonTop");
        QTest::newRow("design size") << 10080.0 << 6450.0 << 9960.0 << 5640.0 << 5887.5;
        QTest::newRow("narrower than the buttons") << 6000.0 << 4000.0 << 5880.0 << 3190.0 << 3437.5;
        QTest::newRow("too small for the grid") << 90.0 << 600.0 << 0.0 << 0.0 << 37.5;
    }

    void resizeLayout()
    {
        QFETCH(double, clientWidth);
        QFETCH(double, clientHeight);
        frmMain &form = m_fx.form();
        form.setClientSize(clientWidth, clientHeight);
        QTEST(m_fx.grid().Width(), "gridWidth");
        QTEST(m_fx.grid().Height(), "gridHeight");
        const double lefts[] = {60, 1545, 3030, 4515, 6000, 7485, 8970};
        for (int i = 0; i < 7; ++i) {
            QTEST(form.Command1[i]->Top(), "buttonTop");
            QCOMPARE(form.Command1[i]->Left(), lefts[i]);
        }
    }

    void minimiseKeepsLayoutAndRestoreRedoesIt()
    {
        frmMain &form = m_fx.form();
        form.setWindowState(1);
        QTRY_COMPARE(form.WindowState(), 1);
        form.setClientSize(8000, 5000); // while minimised: nothing moves
        QCOMPARE(m_fx.grid().Height(), 5730.0);
        QCOMPARE(form.Command1[frmMain::AddButton]->Top(), 5977.5);
        form.setWindowState(0);
        QTRY_COMPARE(form.WindowState(), 0);
        form.setClientSize(8000, 5000);
        QCOMPARE(m_fx.grid().Width(), 7880.0);
        QCOMPARE(m_fx.grid().Height(), 4190.0);
        QCOMPARE(form.Command1[frmMain::AddButton]->Top(), 4437.5);
    }

    void maximiseFillsTheScreen()
    {
        frmMain &form = m_fx.form();
        form.setWindowState(2);
        QTRY_COMPARE(form.WindowState(), 2);
        QTRY_VERIFY(form.ScaleWidth() != 26915.0);
        QCOMPARE(m_fx.grid().Width(), form.ScaleWidth() - 120);
        QCOMPARE(m_fx.grid().Height(), form.ScaleHeight() - 810);
        QCOMPARE(form.Command1[frmMain::SaveButton]->Top(), form.ScaleHeight() - 562.5);
    }

    // The program as main() starts it, on the real runtime: a list named on
    // the command line opens without a dialog.
    void realProgramStarts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray record("\"a\",\"b\"");
        for (int i = 3; i <= 21; ++i)
            record += ",\"\"";
        file.write(record + "\r\n");
        file.close();
        configureApplication(*qApp);
        QtRuntime runtime({QStringLiteral("fonaro"), path});
        const std::unique_ptr<frmMain> form = startMainWindow(runtime);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QStringLiteral("通讯录---") + path);
        QCOMPARE(form->MSFlexGrid1->Cols(), 22);
        for (int c = 1; c <= 21; ++c)
            QCOMPARE(form->MSFlexGrid1->TextMatrix(0, c), QString::fromUtf16(kHeaderRow[c - 1].caption));
        QCOMPARE(form->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("b"));
        QVERIFY(!form->windowIcon().availableSizes().isEmpty());
        // Qt's own buttons speak Chinese.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
