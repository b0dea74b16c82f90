#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>

#include <span>
#include <vector>

// Contacts as an Excel workbook (*.xlsx), so that spreadsheets keep every
// digit: one sheet, the 21 titles as a bold header row that stays in view
// (frozen), then one row per contact, every cell written as text and every
// column formatted as text (a leading zero, an 18-digit 身份证 stay as typed,
// also in cells typed into later). Column widths follow `columnTwips` (one
// width per contact column, in twips, as the grid shows them; missing widths
// take a default).
//
// A cell longer than a spreadsheet cell may hold (32 767 characters), and a
// list longer than a sheet's rows, are not cut: the export fails with
// ProgramError(FileError) naming the first such cell, as it does when the
// library cannot write the workbook.
QByteArray writeXlsx(std::span<const PackedRow> rows, const std::vector<int> &columnTwips);
