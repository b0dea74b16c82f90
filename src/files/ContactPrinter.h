#pragma once

#include "platform/core/PackedRow.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;

// What a printed contact list shows.
struct PrintLayoutOptions
{
    QString listName;        // at the top of every page, left
    QString date;            // at the top of every page, right
    // Contact columns (1 = 姓(名) ... 21 = 分类项), in the order printed.
    std::vector<int> columns;
};

// Lays the contacts out as a table on the pages of any paged device (a
// printer, the print preview, a PDF file): the list's name and the date on
// top, the header row of the chosen columns repeated on every page, each
// contact one row whose cells wrap their text within the column (the column
// widths share the page in the proportion of the window's own), and
// "第 N 页 共 M 页" at the bottom. The text is in a CJK font, which a PDF
// embeds. The device's page size and orientation are used as set.
class ContactPrinter
{
public:
    // `rows` holds the contacts' cells, column 1 first (a grid's bodyRow).
    ContactPrinter(PrintLayoutOptions options, std::vector<PackedRow> rows);

    // The default columns: 姓(名), 手机, 单位电话, E-mail, 单位, 地址.
    static std::vector<int> defaultColumns();
    // The column titles, as the grid's header shows them.
    static QString columnTitle(int column);
    // The column whose title is `title` (1..21), 0 for none.
    static int columnOfTitle(const QString &title);

    // Paints every page; returns the number of pages, 0 when the device
    // could not be painted on.
    int print(QPagedPaintDevice &device) const;
    // The pages `print` would make on that device, without painting.
    int pageCount(QPagedPaintDevice &device) const;

private:
    struct Geometry;
    Geometry measure(QPainter &painter, int pageWidth, int pageHeight) const;
    QString cellText(size_t row, size_t column) const;

    PrintLayoutOptions m_options;
    std::vector<PackedRow> m_rows;
    QFont m_font;
};
