#pragma once

#include "platform/core/PackedRow.h"

#include <QString>
#include <QStringView>

#include <vector>

class ContactList;
class ListHistory;

// Clipboard text pasted field by field from a cell on, as one step of the
// list's history: row by row over the shown contacts from `top` (a filter's
// hidden rows are passed over, never written), fields from column `left`
// on, fields past the last column dropped, rows the list lacks appended.
// The pasted block is the selection afterwards, in view.
//
// Two ways give the same list: row by row (a short text), or the whole text
// read into packed rows on every core and the rows exchanged at once (a
// long one, a whole list from the clipboard). Out of memory leaves the
// list and the cursor as they were and throws std::bad_alloc.
// `body` with the cells of columns left.. replaced by `fields` (as many as
// fit before `lastCol`), every other cell as it was.
PackedRow rowWithFields(const PackedRow &body, int left, int lastCol, const std::vector<QStringView> &fields,
                        PackedRowBuilder &builder);

class BlockPaste
{
public:
    enum class Way { ByLength, RowByRow, Whole };

    struct Result
    {
        int bottom = 0;
        int right = 0;
        qint64 dropped = 0; // fields past the last column
    };

    // `pieceUnits` (Whole): the text's piece size, 0 to choose; tests make
    // it small.
    static Result paste(ContactList &list, ListHistory &history, QStringView text, int top, int left,
                        Way way = Way::ByLength, qsizetype pieceUnits = 0);

private:
    static Result rowByRow(ContactList &list, ListHistory &history, QStringView text, int top, int left);
    static Result whole(ContactList &list, ListHistory &history, QStringView text, int top, int left,
                        qsizetype pieceUnits);
};
