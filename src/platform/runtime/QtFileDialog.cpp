#include "platform/runtime/QtFileDialog.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QTreeView>
#include <QRegularExpression>

namespace {

// Qt's file list writes sizes and dates in the system locale, which under
// C.UTF-8 or an English locale is English in a Chinese dialog. This view of
// the list gives them, and the type of a folder, in Chinese, leaving the
// program's own reading of numbers and its sorting alone.
class ChineseFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : chinese.formattedDataSize(info.size());
        case 2:
            return info.isDir() ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case 3:
            return chinese.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Save asks before replacing an existing file (Qt's own question) when the
// caller wants it, except for the list's own file, which Save writes in place.
class ContactFileDialog : public QFileDialog
{
public:
    ContactFileDialog(QWidget *parent, bool confirmOverwrite, const QString &replaceWithoutAsking)
        : QFileDialog(parent),
          m_confirm(confirmOverwrite),
          m_own(replaceWithoutAsking.isEmpty() ? QString() : QFileInfo(replaceWithoutAsking).absoluteFilePath())
    {
        // A name typed without an ending gets the chosen filter's before the
        // dialog looks for an existing file, so the question covers it too.
        connect(this, &QFileDialog::filterSelected, this, &ContactFileDialog::takeSuffixOf);
    }

    void takeSuffixOf(const QString &nameFilter)
    {
        static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = firstPattern.match(nameFilter);
        setDefaultSuffix(match.hasMatch() ? match.captured(1) : QString());
    }

    void accept() override
    {
        if (acceptMode() == AcceptSave) {
            const QStringList chosen = selectedFiles();
            const bool own = !m_own.isEmpty() && !chosen.isEmpty() && QFileInfo(chosen.first()).absoluteFilePath() == m_own;
            setOption(DontConfirmOverwrite, !m_confirm || own);
        }
        QFileDialog::accept();
    }

private:
    bool m_confirm;
    QString m_own;
};

// Choosing a file never removes one. Open and Import only read: their dialog
// is read-only (no delete, rename or new folder). Save and Export may still
// make a folder to save into, so there the file list's Delete key and its
// context menu's 删除 are cut off from Qt's deleting slot.
void forbidDeleting(QFileDialog &dialog, FileDialogRequest::Mode mode)
{
    if (mode != FileDialogRequest::Save) {
        dialog.setOption(QFileDialog::ReadOnly, true);
        return;
    }
    for (QShortcut *shortcut : dialog.findChildren<QShortcut *>()) {
        if (shortcut->key().matches(QKeySequence::Delete) == QKeySequence::ExactMatch
            || shortcut->key() == QKeySequence(Qt::Key_Delete)) {
            QObject::disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
            shortcut->setEnabled(false);
        }
    }
    if (auto *remove = dialog.findChild<QAction *>(QStringLiteral("qt_delete_action"))) {
        QObject::disconnect(remove, &QAction::triggered, nullptr, nullptr);
        remove->setVisible(false);
    }
}

QString normalisedPatterns(QStringView patterns)
{
    QStringList list;
    for (QStringView pattern : patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts))
        list << pattern.toString();
    return list.join(QLatin1Char(' '));
}

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (filter.isEmpty())
        return filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        QString patterns = normalisedPatterns(parts.value(i + 1));
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
        const bool showsOwnPatterns = caption.endsWith(QLatin1Char(')')) && open >= 0
            && normalisedPatterns(QStringView(caption).mid(open + 1, caption.size() - open - 2)) == patterns;
        // Qt takes the patterns from the caption's last parentheses, separated
        // by spaces only: a caption showing "(*.vcf;*.csv)" would match no file.
        filters << (showsOwnPatterns ? caption.left(open + 1) + patterns + QLatin1Char(')')
                                     : caption + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

FileDialogAnswer showFileDialog(QWidget *parent, const FileDialogRequest &request)
{
    ContactFileDialog dialog(parent, request.confirmOverwrite, request.replaceWithoutAsking);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    dialog.setProxyModel(new ChineseFileDetails(&dialog));
    if (request.mode == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }

    forbidDeleting(dialog, request.mode);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);

    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
        if (request.mode == FileDialogRequest::Save)
            dialog.takeSuffixOf(dialog.selectedNameFilter());
    }

    if (!request.fileName.isEmpty()) {
        const QFileInfo start(request.fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    } else if (!request.initialDirectory.isEmpty()) {
        dialog.setDirectory(request.initialDirectory);
    }

    // Qt's own sizes cut the size, type and date columns short: they take
    // what their texts need, the names the rest of a dialog wide enough for
    // both, within the screen.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int em = dialog.fontMetrics().horizontalAdvance(u'中');
        const QSize wanted = dialog.sizeHint().expandedTo(QSize(56 * em, 32 * em));
        dialog.resize(wanted.boundedTo(screen->availableGeometry().size() * 4 / 5));
    }

    const int result = dialog.exec();
    // What follows may be long file work on this thread: the window paints
    // where the dialog was, and the dialog goes from the screen, before it.
    dialog.hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (result != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    FileDialogAnswer answer;
    answer.fileName = QFileInfo(chosen.first()).absoluteFilePath();
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    answer.filterIndex = index >= 0 ? int(index) + 1 : request.filterIndex;
    return answer;
}
