#pragma once

#include "contacts/model/PhoneNumbers.h"
#include "platform/core/PackedRow.h"

#include <QString>

#include <span>
#include <vector>

// The phone cells of some rows written in one form: what changes, and how
// many cells are no valid number and stay as they are.
struct PhoneRewrite
{
    struct Change
    {
        int row;   // index into the rows given
        int field; // ContactField
        QString text;
    };
    std::vector<Change> changes; // in row order, fields in order within a row
    int invalidCells = 0;        // filled cells that are no valid number
    int alreadyInFormCells = 0;  // valid cells that read so already
};

// The phone fields (单位电话, 家庭电话, 手机) among `fields` of every row,
// formatted in `form`; empty cells are left out. Spread over the cores for a
// long list, its progress reported to the calling thread's progress sink.
PhoneRewrite rewritePhoneCells(std::span<const PackedRow> rows, const std::vector<int> &fields, PhoneForm form,
                               const PhoneNumbers &phones);

// The fields of the three phone columns, in order.
std::vector<int> phoneFields();
