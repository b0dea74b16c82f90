#pragma once

#include "files/PrintOptionsDialog.h"

#include <QObject>
#include <QString>

#include <functional>

class ContactPrinter;
class QAction;
class QPrinter;
class Runtime;
class frmMain;

// 文件 → 打印..., 打印预览... and 导出为 PDF...: the contacts (all, the
// selected ones, or those a filter shows) as a table of chosen columns,
// through ContactPrinter. The options, the printer and the preview are
// asked for through the seams below, which tests answer; unset, the
// dialogs are shown. The PDF's name comes from the runtime's Save dialog and
// the file is replaced only by a complete one.
class PrintCommands : public QObject
{
    Q_OBJECT

public:
    PrintCommands(frmMain &form, Runtime &runtime);

    QAction *printAction() const { return m_print; }
    QAction *previewAction() const { return m_preview; }
    QAction *pdfAction() const { return m_pdf; }

    void print();
    void preview();
    void exportPdf();

    // The options the last command used; the next one starts from them.
    PrintOptions options;
    // The date printed on top; empty for today's.
    QString date;

    std::function<bool(PrintOptions &options, bool shownAvailable)> chooseOptions;
    std::function<bool(QPrinter &printer)> choosePrinter;
    // Shows the preview of `paint` on `printer` and returns when it closes.
    std::function<void(QPrinter &printer, const std::function<void(QPrinter &)> &paint)> showPreview;

    // Writes the contacts of `options` to a PDF file at `path`; false and
    // `error` set when the file could not be written.
    bool writePdf(const QString &path, const PrintOptions &options, QString &error) const;

private:
    bool askOptions();
    ContactPrinter printerFor(const PrintOptions &options) const;
    QString listName() const;

    frmMain &m_form;
    Runtime &m_runtime;
    QAction *m_print = nullptr;
    QAction *m_preview = nullptr;
    QAction *m_pdf = nullptr;
    QString m_pdfName; // the name the PDF dialog starts with
};
