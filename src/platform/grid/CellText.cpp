#include "platform/grid/CellText.h"

#include "platform/grid/GridPainter.h"

#include <QFontMetrics>

QString cellDisplayText(const QFontMetrics &metrics, const QString &text, int width)
{
    if (text.isEmpty() || width <= 0)
        return {};
    // At most width + 1 characters of the first line: no glyph is narrower
    // than a pixel, so the rest could never show.
    const QString line = GridPainter::shownText(text, width);
    const bool moreLines = line.size() < text.size()
                           && (text[line.size()] == u'\r' || text[line.size()] == u'\n');
    if (!moreLines) {
        if (line.size() == text.size() && metrics.horizontalAdvance(text) <= width)
            return text;
        const QString elided = metrics.elidedText(line, Qt::ElideRight, width, Qt::TextSingleLine);
        // Too narrow for even one character and the "…": the "…" alone
        // still says that the cell is not empty.
        return elided.isEmpty() ? QString(QChar(0x2026)) : elided;
    }
    const QString mark{QChar(kMoreLinesMark)};
    const int room = width - metrics.horizontalAdvance(mark);
    if (room <= 0)
        return mark;
    return metrics.elidedText(line, Qt::ElideRight, room, Qt::TextSingleLine) + mark;
}
