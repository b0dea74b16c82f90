#include "editing/ClipboardCells.h"

#include "editing/model/ClipboardGnumeric.h"
#include "editing/model/ClipboardHtml.h"
#include "editing/model/ClipboardText.h"

#include <QMimeData>

namespace {

const QString kOwnCells = QStringLiteral("application/x-kontavo-fonaro-cells");
// gnumeric reads HTML and text by their look (0571 becomes 571); its own
// range form keeps strings strings.
const QString kGnumericCells = QStringLiteral("application/x-gnumeric");

// Beyond this many cells the HTML would be tens of megabytes that no
// spreadsheet paste needs.
constexpr qint64 kMaxHtmlCells = 500000;

} // namespace

QMimeData *cellsMimeData(int rows, int cols, const std::function<QStringView(int row, int col)> &cell)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(ClipboardText::encode(rows, cols, cell));
    if (qint64(rows) * cols <= kMaxHtmlCells) {
        data->setHtml(ClipboardHtml::encode(rows, cols, cell));
        data->setData(kGnumericCells, ClipboardGnumeric::encode(rows, cols, cell));
    }
    data->setData(kOwnCells, QByteArrayLiteral("1"));
    return data.release();
}

QString clipboardCellsText(const QMimeData *data)
{
    if (!data)
        return {};
    if (!data->hasFormat(kOwnCells) && data->hasHtml()) {
        const std::vector<QStringList> rows = ClipboardHtml::decode(data->html());
        if (!rows.empty()) {
            // Rows of one width, as the text of a block would be.
            qsizetype width = 0;
            for (const QStringList &row : rows)
                width = std::max(width, row.size());
            std::vector<QStringList> block = rows;
            for (QStringList &row : block) {
                while (row.size() < width)
                    row << QString();
            }
            return ClipboardText::encode(block);
        }
    }
    return data->text();
}
