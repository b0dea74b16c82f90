#pragma once

#include <QString>

class ContactPrinter;

// Writes the pages of `printer` to a PDF file of A4 pages at `path`, through
// a temporary file that replaces the target only once complete. False, with
// `error` saying why, when it could not be written.
bool writeContactPdf(const QString &path, const ContactPrinter &printer, bool landscape, const QString &title,
                     QString &error);
