#pragma once

#include "platform/grid/model/GridModel.h"

#include <QString>
#include <QStringList>

#include <functional>

// A GridModel that records its hook calls. currentCellChanged() also notes
// the cell it saw, so tests can check that the new state was already in place
// when the handler ran, and may run a handler of the test's own.
class RecordingGrid : public GridModel
{
public:
    struct Seen
    {
        int row;
        int col;
        int rowSel;
        int colSel;
    };

    int cellChanges = 0;
    int contentChanges = 0;
    int geometryChanges = 0;
    std::vector<Seen> seen;
    std::function<void()> onCellChanged;

    void resetCounts()
    {
        cellChanges = contentChanges = geometryChanges = 0;
        seen.clear();
    }

    // Rows of `cols` columns, numbered in column 0, cell (r, c) reading "r:c".
    void fill(int dataRows, int cols)
    {
        setCols(cols);
        setRows(dataRows + 1);
        for (int r = 1; r <= dataRows; ++r) {
            setTextMatrix(r, 0, QString::number(r));
            for (int c = 1; c < cols; ++c)
                setTextMatrix(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
        }
        resetCounts();
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int r = FixedRows(); r < Rows(); ++r)
            texts << TextMatrix(r, col);
        return texts;
    }

protected:
    void currentCellChanged() override
    {
        ++cellChanges;
        seen.push_back({Row(), Col(), RowSel(), ColSel()});
        if (onCellChanged)
            onCellChanged();
    }
    void contentsChanged() override { ++contentChanges; }
    void geometryChanged() override { ++geometryChanges; }
};
