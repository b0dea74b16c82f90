#include "files/PdfFile.h"

#include "files/ContactPrinter.h"

#include <QCoreApplication>
#include <QPdfWriter>
#include <QSaveFile>

bool writeContactPdf(const QString &path, const ContactPrinter &printer, bool landscape, const QString &title,
                     QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Fonaro"));
        pages = printer.print(writer);
    }
    if (pages == 0 || file.error() != QFileDevice::NoError) {
        error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("无法生成 PDF");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
