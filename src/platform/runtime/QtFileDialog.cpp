#include "platform/runtime/QtFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QScreen>
#include <QRegularExpression>

namespace {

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
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.mode == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }

    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);

    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
    }

    if (!request.fileName.isEmpty()) {
        const QFileInfo start(request.fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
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

    if (dialog.exec() != QDialog::Accepted)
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
