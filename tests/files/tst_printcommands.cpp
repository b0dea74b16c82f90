#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "files/PrintCommands.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// 打印..., 打印预览... and 导出为 PDF... from the window: the options, the
// contacts each scope takes, the file written, and the failures.
class tst_PrintCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        m_fx.start();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx.setContacts({{QStringLiteral("张伟"), {}, {}, QStringLiteral("华星公司"), QStringLiteral("010-1"), {},
                           QStringLiteral("13900000001")},
                          {QStringLiteral("李娜"), {}, {}, QStringLiteral("远山公司"), {}, {}, QStringLiteral("13900000002")},
                          {QStringLiteral("王芳"), {}, {}, QStringLiteral("海川公司"), {}, {}, QStringLiteral("13900000003")}});
        PrintCommands &printing = *m_fx.form().printing;
        printing.date = QStringLiteral("2026-12-25");
        printing.options = PrintOptions();
        printing.options.columns = {1, 7, 4};
        m_offered.clear();
        printing.chooseOptions = [this](PrintOptions &options, bool) {
            m_offered << options.columns.size();
            options = m_choice;
            return m_accept;
        };
        m_choice = printing.options;
        m_accept = true;
    }

    void fileMenu()
    {
        QStringList items;
        for (QAction *a : m_fx.form().mnFile->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        // Just before 退出, after the file commands.
        const qsizetype at = items.indexOf(QStringLiteral("mnPrint"));
        QVERIFY(at > items.indexOf(QStringLiteral("mnExport")));
        QCOMPARE(items.mid(at, 4), QStringList({"mnPrint", "mnPrintPreview", "mnExportPdf", "mnExit"}));
        QCOMPARE(m_fx.form().printing->printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    }

    void exportPdf_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("all contacts") << int(PrintOptions::AllContacts) << false
                                      << QStringList{"张伟", "李娜", "王芳", "华星公司", "13900000003"} << QStringList{};
        QTest::newRow("the selected ones, landscape") << int(PrintOptions::SelectedContacts) << true
                                                      << QStringList{"李娜", "王芳"} << QStringList{"张伟"};
    }

    void exportPdf()
    {
        QFETCH(int, scope);
        QFETCH(bool, landscape);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        m_choice.scope = PrintOptions::Scope(scope);
        m_choice.landscape = landscape;
        m_fx.grid().setRow(2);
        m_fx.grid().setRowSel(3);
        const QString path = m_dir->filePath(QStringLiteral("名单"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().printing->pdfAction()->trigger();

        const FileDialogRequest &request = m_fx.runtime().dialogs.value(0);
        QCOMPARE(request.mode, FileDialogRequest::Save);
        QVERIFY(request.confirmOverwrite);
        QVERIFY(m_fx.runtime().boxes.isEmpty());
        const QString text = pdfText(path + QStringLiteral(".pdf")); // the ending is added
        QVERIFY2(text.contains(QStringLiteral("2026-12-25")), qPrintable(text));
        for (const QString &cell : present)
            QVERIFY2(text.contains(cell), qPrintable(cell + u'\n' + text));
        for (const QString &cell : absent)
            QVERIFY2(!text.contains(cell), qPrintable(cell));
        // The chosen columns only, in their order.
        QVERIFY(text.indexOf(QStringLiteral("手机")) < text.indexOf(QStringLiteral("单位")));
        QVERIFY(!text.contains(QStringLiteral("E-mail")));
        // The next command starts from these options.
        QCOMPARE(m_fx.form().printing->options.landscape, landscape);
    }

    // While a filter hides contacts, 显示的联系人 prints the shown ones.
    void shownContacts()
    {
        m_fx.grid().setShownRows({1, 3});
        bool offered = false;
        m_fx.form().printing->chooseOptions = [&](PrintOptions &options, bool shownAvailable) {
            offered = shownAvailable;
            options = m_choice;
            options.scope = PrintOptions::ShownContacts;
            return true;
        };
        const QString path = m_dir->filePath(QStringLiteral("shown.pdf"));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().printing->exportPdf();
        m_fx.grid().showAllRows();
        QVERIFY(offered);
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("张伟")) && text.contains(QStringLiteral("王芳")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("李娜")));
    }

    void cancelledOptionsWriteNothing()
    {
        m_accept = false;
        m_fx.form().printing->exportPdf();
        QVERIFY(m_fx.runtime().dialogs.isEmpty());
        QCOMPARE(m_offered, QList<qsizetype>{3});
    }

    void cancelledNameWritesNothing()
    {
        m_fx.form().printing->exportPdf();
        QCOMPARE(m_fx.runtime().dialogs.size(), 1);
        QVERIFY(QDir(m_dir->path()).isEmpty());
        QVERIFY(m_fx.runtime().boxes.isEmpty());
    }

    void unwritablePdf()
    {
        const QString path = m_dir->filePath(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkpath(path));
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().printing->exportPdf();
        QCOMPARE(m_fx.runtime().boxes.size(), 1);
        QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("保存文件错误！"));
        QVERIFY(m_fx.runtime().boxes[0].detail.startsWith(QDir::toNativeSeparators(path) + u'\n'));
        QVERIFY(QFileInfo(path).isDir());
    }

    // The preview paints the same pages the printer would get.
    void preview()
    {
        const QString path = m_dir->filePath(QStringLiteral("preview.pdf"));
        bool shown = false;
        m_fx.form().printing->showPreview = [&](QPrinter &printer, const std::function<void(QPrinter &)> &paint) {
            shown = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            paint(printer);
        };
        m_fx.form().printing->previewAction()->trigger();
        QVERIFY(shown);
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("王芳")) && text.contains(QStringLiteral("通讯录")), qPrintable(text));
    }

    void print()
    {
        const QString path = m_dir->filePath(QStringLiteral("printed.pdf"));
        m_choice.landscape = true;
        bool asked = false;
        m_fx.form().printing->choosePrinter = [&](QPrinter &printer) {
            asked = true;
            [&] { QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape); }();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        };
        m_fx.form().printing->printAction()->trigger();
        QVERIFY(asked);
        QVERIFY(pdfText(path).contains(QStringLiteral("海川公司")));
        QVERIFY(m_fx.runtime().boxes.isEmpty());
    }

private:
    MainWindowFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    PrintOptions m_choice;
    bool m_accept = true;
    QList<qsizetype> m_offered;
};

QTEST_MAIN(tst_PrintCommands)
#include "tst_printcommands.moc"
