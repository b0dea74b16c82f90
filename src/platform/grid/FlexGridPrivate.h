#pragma once

#include "platform/core/ProgramError.h"
#include "platform/grid/FlexGrid.h"

#include <QBasicTimer>
#include <QPointer>
#include <QPoint>

// The widget's own state; the grid's state is the model.
struct FlexGrid::Private
{
    enum class Drag {
        None,
        Select,      // extends RowSel/ColSel from the pressed cell
        SelectRows,  // extends RowSel from the pressed row number, whole rows
        ColumnWidth, // a column border in the fixed row
        RowHeight,   // a row border in the fixed column
    };

    Drag drag = Drag::None;
    int resizedIndex = -1;
    int dragOrigin = 0;    // press position along the resized axis, pixels
    int dragStartSize = 0; // the resized column's or row's size then, pixels
    QPoint lastMousePos;
    QBasicTimer autoScroll;
    int wheelRemainder = 0; // eighths of a degree not yet turned into rows

    bool updatingGeometries = false;
    bool geometriesDirty = false;
    bool syncingBars = false;

    int numberColumnDesigned = 0; // 0: column 0 keeps the width it is given
    int numberColumnFitted = 0;   // the width the fit last gave it
    bool numberColumnUserSet = false; // set to another width since: only ever widened

    QPointer<QWidget> compositionEditor;
    CompositionHandOver *handOver = nullptr; // a child of the grid
};

namespace FlexGridDetail {

// Pixels either side of a border that grab it for resizing.
constexpr int kBorderGrip = 3;

// User input that asks the model for something impossible is not acted on;
// nothing of it may reach the event loop.
template<typename Action>
void ignoringGridErrors(Action &&action)
{
    try {
        action();
    } catch (const ProgramError &) {
    }
}

} // namespace FlexGridDetail
