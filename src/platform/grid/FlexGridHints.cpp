// What the grid offers about text it cannot show: the whole text of a clipped
// cell as a tooltip, and fitting a column to its text.
#include "platform/grid/FlexGrid.h"

#include "platform/grid/GridPainter.h"
#include "platform/grid/GridViewLayout.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// A tooltip stays on the screen: a longer text shows its beginning.
constexpr qsizetype kToolTipCharacters = 4096;

// Lines up to this long show as they are; a longer one is wrapped.
constexpr qsizetype kUnwrappedLine = 80;

QString toolTipFor(const QString &text)
{
    QString shown = text.left(kToolTipCharacters);
    if (shown.size() < text.size())
        shown += QStringLiteral("…");
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const bool shortLines = std::all_of(lines.begin(), lines.end(),
                                        [](const QString &line) { return line.size() <= kUnwrappedLine; });
    // Plain text keeps a short text on its lines (a tooltip would wrap rich
    // text to a narrow block); rich text wraps a long line instead of letting
    // it run off the screen.
    if (shortLines && !Qt::mightBeRichText(shown))
        return shown;
    return QStringLiteral("<qt>") + shown.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

} // namespace

QString FlexGrid::clippedTextAt(QPoint viewportPos) const
{
    const GridViewLayout layout = viewLayout();
    const GridSpan *row = layout.rowAt(viewportPos.y());
    const GridSpan *col = layout.colAt(viewportPos.x());
    if (!row || !col)
        return {};
    const QString text = TextMatrix(row->index, col->index);
    if (text.isEmpty())
        return {};
    // A cell the view cuts off shows only what lies inside the view.
    const int shownWidth = std::min(col->size, layout.viewport().width() - col->start);
    return GridPainter::showsWhole(fontMetrics(), text, shownWidth) ? QString() : text;
}

void FlexGrid::fitColumnToText(int col)
{
    const GridViewLayout layout = viewLayout();
    // No wider than the view, so the fitted column can always be seen whole.
    const int widest = std::max(1, layout.viewport().width());
    int pixels = 0;
    for (const GridSpan &row : layout.rows()) {
        const QString text = TextMatrix(row.index, col);
        if (!text.isEmpty())
            pixels = std::max(pixels, GridPainter::fittingWidth(fontMetrics(), GridPainter::shownText(text, widest)));
    }
    if (pixels == 0)
        return;
    setColWidth(col, int(std::lround(twipScale().toTwipsX(std::min(pixels, widest)))));
}

bool FlexGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = clippedTextAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTipFor(text), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
