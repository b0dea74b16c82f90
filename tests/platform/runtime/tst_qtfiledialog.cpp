#include "ActiveWindow.h"

#include "platform/runtime/QtFileDialog.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>

// The Open and Save dialogs: the forms' filter as Qt's name filters, and a
// real dialog over the active window answered as a user would.
class tst_QtFileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void nameFilters_data();
    void nameFilters();
    void fileDialogOpen();
    void fileDialogSaveDoesNotAskToReplace();
    void fileDialogCancelled();
    void fileDialogMatchesEveryPattern();

private:
    std::unique_ptr<QWidget> m_window;
    QtRuntime m_runtime{QStringList{QStringLiteral("fonaro")}};
};

void tst_QtFileDialog::init()
{
    m_window = showActiveWindow();
    QVERIFY(m_window);
}

void tst_QtFileDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("caption without patterns")
        << "Kontavo Fonaro 所有支持的格式|*.csv;*.tab" << QStringList{"Kontavo Fonaro 所有支持的格式 (*.csv *.tab)"};
    QTest::newRow("caption showing its patterns")
        << "逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab"
        << QStringList{"逗号分隔格式(推荐)(*.csv)", "制表符分隔格式(*.tab)"};
    QTest::newRow("caption showing other patterns") << "文本(*.txt)|*.csv" << QStringList{"文本(*.txt) (*.csv)"};
    QTest::newRow("caption showing ';' patterns") << "全部 (*.csv;*.tab)|*.csv;*.tab"
                                                  << QStringList{"全部 (*.csv *.tab)"};
    QTest::newRow("spaces in pattern list") << "All|*.csv; *.tab" << QStringList{"All (*.csv *.tab)"};
    QTest::newRow("caption with no pattern part") << "Everything" << QStringList{"Everything (*)"};
}

void tst_QtFileDialog::nameFilters()
{
    QFETCH(QString, filter);
    QTEST(qtNameFilters(filter), "nameFilters");
}

void tst_QtFileDialog::fileDialogOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.filter = QStringLiteral("所有格式|*.csv;*.tab|逗号分隔格式(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
    request.filterIndex = 3;
    request.fileName = dir.filePath(QStringLiteral("start.tab"));

    QFileDialog *seen = nullptr;
    QWidget *parent = nullptr;
    QString directory;
    QString selectedFilter;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFiles;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        seen = dialog;
        parent = seen->parentWidget();
        directory = seen->directory().absolutePath();
        selectedFilter = seen->selectedNameFilter();
        fileMode = seen->fileMode();
        acceptMode = seen->acceptMode();
        // A file that does not exist yet: Open leaves that to the command.
        seen->selectFile(dir.filePath(QStringLiteral("new.csv")));
        static_cast<QDialog *>(seen)->accept(); // QFileDialog hides its accept()
    });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);

    QVERIFY(seen);
    QCOMPARE(parent, m_window.get());
    QCOMPARE(directory, QDir(dir.path()).absolutePath());
    QCOMPARE(selectedFilter, QStringLiteral("制表符分隔格式(*.tab)"));
    QCOMPARE(fileMode, QFileDialog::AnyFile);
    QCOMPARE(acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("new.csv")));
    QCOMPARE(answer.filterIndex, 3);
}

void tst_QtFileDialog::fileDialogSaveDoesNotAskToReplace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("通讯录.csv"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
    request.fileName = existing;

    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool asked = false;
    whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        acceptMode = dialog->acceptMode();
        dialog->selectNameFilter(QStringLiteral("制表符分隔格式(*.tab)"));
        dialog->selectFile(existing);
        static_cast<QDialog *>(dialog)->accept();
        // A question about replacing the file would be the modal window now.
        if (QApplication::activeModalWidget() != dialog && QApplication::activeModalWidget()) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);

    QCOMPARE(acceptMode, QFileDialog::AcceptSave);
    QVERIFY(!asked);
    QCOMPARE(answer.fileName, QFileInfo(existing).absoluteFilePath());
    QCOMPARE(answer.filterIndex, 2);
}

void tst_QtFileDialog::fileDialogCancelled()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv");
    whenModalShows([](QWidget *modal) { modal->close(); });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);
    QVERIFY(answer.fileName.isEmpty());
}

// A filter of several patterns lists the files of each of them, also where
// its caption shows them joined by ';'; the dialog opens wide enough to show
// the details beside the names.
void tst_QtFileDialog::fileDialogMatchesEveryPattern()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileDialogRequest request;
    request.filter = QStringLiteral("vCard 名片和带标题行的 CSV(*.vcf;*.csv)|*.vcf;*.csv|vCard 名片(*.vcf)|*.vcf");
    request.fileName = dir.filePath(QStringLiteral("phone.vcf"));
    QStringList modelFilters;
    QFile file(dir.filePath(QStringLiteral("通讯录.vcf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QSize size;
    QSize screen;
    int em = 0;
    QStringList cutColumns;
    whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        const auto *model = dialog->findChild<QFileSystemModel *>();
        if (model)
            modelFilters = model->nameFilters();
        if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")); details && model) {
            for (int turn = 0; turn < 100 && model->rowCount(model->index(dir.path())) == 0; ++turn)
                QTest::qWait(20);
            details->doItemsLayout();
            for (int column = 1; column < details->header()->count(); ++column) {
                if (details->header()->sectionSize(column) < static_cast<QAbstractItemView *>(details)->sizeHintForColumn(column))
                    cutColumns << model->headerData(column, Qt::Horizontal).toString();
            }
        }
        size = dialog->size();
        screen = dialog->screen()->availableGeometry().size();
        em = dialog->fontMetrics().horizontalAdvance(u'中');
        dialog->reject();
    });
    m_runtime.ShowFileDialog(request);
    QCOMPARE(modelFilters, QStringList({"*.vcf", "*.csv"}));
    QCOMPARE(cutColumns, QStringList());
    // Room for the size, type and date columns beside the names, within the screen.
    QVERIFY2(size.width() >= std::min(56 * em, screen.width() * 4 / 5), qPrintable(QString::number(size.width())));
    QVERIFY(size.width() <= screen.width() && size.height() <= screen.height());
}

QTEST_MAIN(tst_QtFileDialog)
#include "tst_qtfiledialog.moc"
