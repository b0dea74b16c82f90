#include "ActiveWindow.h"

#include "platform/runtime/QtFileDialog.h"
#include "platform/runtime/QtRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>

// The Open and Save dialogs: the forms' filter as Qt's name filters, and a
// real dialog over the active window answered as a user would.
class tst_QtFileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(QtRuntime::installTranslations(*qApp)); }
    void init();

    void nameFilters_data();
    void nameFilters();
    void fileDialogOpen();
    void fileDialogSaveAsksBeforeReplacing_data();
    void fileDialogSaveAsksBeforeReplacing();
    void fileDialogListsInChinese();
    void fileDialogCancelled();
    void fileDialogMatchesEveryPattern();
    void fileDialogDeletesNothing_data();
    void fileDialogDeletesNothing();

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

// Save asks (Qt's own question, in Chinese) before it replaces an existing
// file, except the list's own one.
void tst_QtFileDialog::fileDialogSaveAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("chosen");        // in the folder; 通讯录.csv and 其他.csv exist
    QTest::addColumn<QString>("own");           // the list's own file, empty for none
    QTest::addColumn<int>("reply");             // the answer to the question, if asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("result");        // empty: nothing chosen
    QTest::newRow("the list's own file: no question") << "通讯录.csv" << "通讯录.csv" << 0 << false << "通讯录.csv";
    QTest::newRow("another existing file, Yes") << "其他.csv" << "通讯录.csv" << int(QMessageBox::Yes) << true << "其他.csv";
    QTest::newRow("another existing file, No") << "其他.csv" << "通讯录.csv" << int(QMessageBox::No) << true << "";
    QTest::newRow("an existing file, no list file") << "通讯录.csv" << "" << int(QMessageBox::Yes) << true << "通讯录.csv";
    QTest::newRow("a new file: no question") << "新.csv" << "通讯录.csv" << 0 << false << "新.csv";
    QTest::newRow("a name typed without ending takes the filter's")
        << "其他" << "" << int(QMessageBox::Yes) << true << "其他.csv";
}

void tst_QtFileDialog::fileDialogSaveAsksBeforeReplacing()
{
    QFETCH(QString, chosen);
    QFETCH(QString, own);
    QFETCH(int, reply);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : {QStringLiteral("通讯录.csv"), QStringLiteral("其他.csv")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv|制表符分隔格式(*.tab)|*.tab");
    request.fileName = dir.filePath(QStringLiteral("通讯录.csv"));
    request.confirmOverwrite = true;
    request.replaceWithoutAsking = own.isEmpty() ? QString() : dir.filePath(own);

    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool asked = false;
    QString question;
    QTimer poll;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        acceptMode = dialog->acceptMode();
        dialog->selectFile(chosen);
        // The question, if one comes, is answered from its own event loop.
        QObject::connect(&poll, &QTimer::timeout, dialog, [&, dialog] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box != static_cast<QWidget *>(dialog) && !asked) {
                asked = true;
                question = box->text();
                box->button(QMessageBox::StandardButton(reply))->click();
            }
        });
        poll.start(5);
        static_cast<QDialog *>(dialog)->accept();
        poll.stop();
        if (dialog->isVisible())
            dialog->reject();
    });
    const FileDialogAnswer answer = m_runtime.ShowFileDialog(request);

    QCOMPARE(acceptMode, QFileDialog::AcceptSave);
    QTEST(asked, "asked");
    if (asked)
        QVERIFY2(question.contains(QStringLiteral("已存在")), qPrintable(question));
    QFETCH(QString, result);
    QCOMPARE(answer.fileName, result.isEmpty() ? QString() : QDir(dir.path()).absoluteFilePath(result));
}

// Sizes, dates and folders in the file list speak Chinese under any locale.
void tst_QtFileDialog::fileDialogListsInChinese()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("子文件夹")));
    QFile file(dir.filePath(QStringLiteral("a.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();

    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv");
    request.fileName = dir.filePath(QStringLiteral("a.csv"));
    QStringList fileRow;
    QString folderType;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        QAbstractItemModel *model = dialog->proxyModel();
        if (model) {
            QTRY_VERIFY(model->rowCount(model->index(0, 0)) >= 0);
            auto *files = qobject_cast<QFileSystemModel *>(qobject_cast<QAbstractProxyModel *>(model)->sourceModel());
            QTRY_VERIFY(files->fileInfo(files->index(dir.filePath(QStringLiteral("a.csv")))).exists());
            const QModelIndex fileIndex = qobject_cast<QAbstractProxyModel *>(model)->mapFromSource(files->index(dir.filePath(QStringLiteral("a.csv"))));
            for (int c = 1; c <= 3; ++c)
                fileRow << model->data(fileIndex.siblingAtColumn(c)).toString();
            const QModelIndex folderIndex = qobject_cast<QAbstractProxyModel *>(model)->mapFromSource(files->index(dir.filePath(QStringLiteral("子文件夹"))));
            folderType = model->data(folderIndex.siblingAtColumn(2)).toString();
        }
        dialog->reject();
    });
    m_runtime.ShowFileDialog(request);
    QCOMPARE(fileRow.size(), 3);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QCOMPARE(fileRow[0], chinese.formattedDataSize(3000));
    QCOMPARE(fileRow[2], chinese.toString(QFileInfo(dir.filePath(QStringLiteral("a.csv"))).lastModified(), QLocale::ShortFormat));
    QVERIFY2(fileRow[2].contains(QRegularExpression(QStringLiteral("^\\d{4}/"))), qPrintable(fileRow[2]));
    QCOMPARE(folderType, QStringLiteral("文件夹"));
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

// A key storm through a file dialog must never remove a file: Delete on the
// list and the context menu's 删除 do nothing, in every mode; Save may still
// make a folder.
void tst_QtFileDialog::fileDialogDeletesNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("newFolder");
    QTest::newRow("Open") << int(FileDialogRequest::Open) << false;
    QTest::newRow("Save") << int(FileDialogRequest::Save) << true;
}

void tst_QtFileDialog::fileDialogDeletesNothing()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("list.csv"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode(mode);
    request.filter = QStringLiteral("逗号分隔格式(推荐)(*.csv)|*.csv");
    request.fileName = victim;
    bool asked = false;
    bool newFolder = false;
    QTimer poll;
    whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        // Qt asks before it deletes: that question alone shows the guard failed.
        QObject::connect(&poll, &QTimer::timeout, dialog, [&, dialog] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box != static_cast<QWidget *>(dialog)) {
                asked = true;
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            }
        });
        poll.start(5);
        const auto *model = dialog->findChild<QFileSystemModel *>();
        for (int turn = 0; model && turn < 100 && !model->index(victim).isValid(); ++turn)
            QTest::qWait(20);
        for (const char *name : {"listView", "treeView"}) {
            auto *view = dialog->findChild<QAbstractItemView *>(QString::fromLatin1(name));
            if (!view || !model)
                continue;
            const auto *proxy = qobject_cast<QAbstractProxyModel *>(view->model());
            const QModelIndex index = proxy ? proxy->mapFromSource(model->index(victim)) : model->index(victim);
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // The list's Delete key and the context menu's 删除, as Qt wires them
        // (the menu enables its action before it shows).
        for (QShortcut *shortcut : dialog->findChildren<QShortcut *>()) {
            if (shortcut->key() == QKeySequence(Qt::Key_Delete))
                QMetaObject::invokeMethod(shortcut, "activated");
        }
        if (auto *remove = dialog->findChild<QAction *>(QStringLiteral("qt_delete_action"))) {
            remove->setEnabled(true);
            remove->trigger();
        }
        QTest::qWait(20);
        if (auto *button = dialog->findChild<QWidget *>(QStringLiteral("newFolderButton")))
            newFolder = button->isEnabled();
        poll.stop();
        dialog->reject();
    });
    m_runtime.ShowFileDialog(request);
    QVERIFY(!asked);
    QVERIFY(QFileInfo::exists(victim));
    QTEST(newFolder, "newFolder");
}

QTEST_MAIN(tst_QtFileDialog)
#include "tst_qtfiledialog.moc"
