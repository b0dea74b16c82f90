#include "files/PrintCommands.h"

#include "app/frmMain.h"
#include "files/ContactPrinter.h"
#include "files/FailureDetail.h"
#include "files/PdfFile.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <new>

namespace {

QPageLayout::Orientation orientationOf(const PrintOptions &options)
{
    return options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

PrintCommands::PrintCommands(frmMain &form, Runtime &runtime)
    : QObject(&form), m_form(form), m_runtime(runtime)
{
    options.columns = ContactPrinter::defaultColumns();
    auto action = [this](const QString &name, const QString &caption, void (PrintCommands::*handler)()) {
        auto *created = new QAction(caption, this);
        created->setObjectName(name);
        connect(created, &QAction::triggered, this, [this, handler] { guardEvent(m_runtime, [&] { (this->*handler)(); }); });
        return created;
    };
    m_print = action(QStringLiteral("mnPrint"), QStringLiteral("打印...(&P)"), &PrintCommands::print);
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_preview = action(QStringLiteral("mnPrintPreview"), QStringLiteral("打印预览...(&V)"), &PrintCommands::preview);
    m_pdf = action(QStringLiteral("mnExportPdf"), QStringLiteral("导出为 PDF...(&D)"), &PrintCommands::exportPdf);
}

QString PrintCommands::listName() const
{
    if (m_form.listFile.fileName().isEmpty())
        return QStringLiteral("通讯录");
    return QFileInfo(m_form.listFile.fileName()).completeBaseName();
}

ContactPrinter PrintCommands::printerFor(const PrintOptions &chosen) const
{
    const FlexGrid &grid = *m_form.MSFlexGrid1;
    std::vector<PackedRow> rows;
    if (chosen.scope == PrintOptions::SelectedContacts) {
        // The selected rows a filter shows.
        const int first = std::max(grid.FixedRows(), std::min(grid.Row(), grid.RowSel()));
        const int last = std::max(grid.Row(), grid.RowSel());
        for (int r = grid.nextShownRow(first); r <= last && r < grid.Rows(); r = grid.nextShownRow(r + 1))
            rows.push_back(grid.bodyRow(r));
    } else if (chosen.scope == PrintOptions::ShownContacts) {
        for (int r = grid.nextShownRow(grid.FixedRows()); r < grid.Rows(); r = grid.nextShownRow(r + 1))
            rows.push_back(grid.bodyRow(r));
    } else {
        rows.reserve(size_t(std::max(0, grid.Rows() - grid.FixedRows())));
        for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
            rows.push_back(grid.bodyRow(r));
    }
    const QString printedDate = date.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : date;
    return ContactPrinter({listName(), printedDate, chosen.columns}, std::move(rows));
}

bool PrintCommands::askOptions()
{
    m_form.SettleBeforeRowsMove(); // an open edit belongs on paper
    PrintOptions chosen = options;
    const bool shownAvailable = m_form.MSFlexGrid1->isRowFiltered();
    const bool accepted = chooseOptions ? chooseOptions(chosen, shownAvailable)
                                        : askPrintOptions(&m_form, chosen, shownAvailable);
    if (!accepted)
        return false;
    if (chosen.columns.empty())
        chosen.columns = ContactPrinter::defaultColumns();
    options = chosen;
    return true;
}

void PrintCommands::print()
{
    if (!askOptions())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientationOf(options));
    printer.setDocName(listName());
    const bool accepted = choosePrinter ? choosePrinter(printer) : [&] {
        QPrintDialog dialog(&printer, &m_form);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!accepted)
        return;
    try {
        if (printerFor(options).print(printer) == 0)
            m_runtime.MsgBox(QStringLiteral("打印错误！"), MsgBoxStyle::Critical, {}, printer.printerName());
    } catch (const std::bad_alloc &) {
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
    }
}

void PrintCommands::preview()
{
    if (!askOptions())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientationOf(options));
    printer.setDocName(listName());
    const ContactPrinter layout = printerFor(options);
    const auto paint = [&layout](QPrinter &target) { layout.print(target); };
    if (showPreview) {
        showPreview(printer, paint);
        return;
    }
    QPrintPreviewDialog dialog(&printer, &m_form);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) { paint(*target); });
    dialog.exec();
}

bool PrintCommands::writePdf(const QString &path, const PrintOptions &chosen, QString &error) const
{
    return writeContactPdf(path, printerFor(chosen), chosen.landscape, listName(), error);
}

void PrintCommands::exportPdf()
{
    if (!askOptions())
        return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.filter = QStringLiteral("PDF 文件(*.pdf)|*.pdf");
    request.title = QStringLiteral("导出为 PDF");
    if (m_pdfName.isEmpty() && !m_form.listFile.fileName().isEmpty()) {
        const QFileInfo list(m_form.listFile.fileName());
        m_pdfName = list.absolutePath() + u'/' + list.completeBaseName() + QStringLiteral(".pdf");
    }
    request.fileName = m_pdfName;
    request.confirmOverwrite = true;
    QString path = m_runtime.ShowFileDialog(request).fileName;
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    m_pdfName = path;
    QString error;
    try {
        m_runtime.setMousePointer(MousePointerShape::Hourglass);
        const bool written = writePdf(path, options, error);
        m_runtime.setMousePointer(MousePointerShape::Default);
        if (!written)
            m_runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical, {}, failureDetail(path, error));
    } catch (const std::bad_alloc &) {
        m_runtime.setMousePointer(MousePointerShape::Default);
        m_runtime.MsgBox(QStringLiteral("保存文件错误！"), MsgBoxStyle::Critical, {}, failureDetail(path, QStringLiteral("内存不足")));
    }
}
