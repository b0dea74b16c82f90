#include "files/TabUnsafeCells.h"

#include "files/FileFaults.h"
#include "platform/grid/model/GridModel.h"

#include <algorithm>

int tabUnsafeCellCount(const GridModel &grid)
{
    passFileStep(FileStep::Check);
    const int fields = grid.Cols() - 1;
    int count = 0;
    for (int r = 1; r < grid.Rows(); ++r) {
        const PackedRow &body = grid.bodyRow(r);
        const int cells = std::min(fields, body.cellCount());
        for (int c = 0; c < cells; ++c) {
            const QStringView text = body.cell(c);
            if (text.contains(u'\t') || text.contains(u'\r') || (c == 0 && r > 1 && text.startsWith(u'\n')))
                ++count;
        }
    }
    return count;
}
