#pragma once

#include "platform/core/PackedRow.h"

#include <QString>

#include <span>

// The CSV and TAB contact formats (CsvFormat.h, TabFormat.h) written as text
// rather than bytes. A save formats and encodes in one pass
// (appendCsvBytes, appendTabBytes); these give the text those bytes must be
// the encoding of: the reference for tests, the benchmark and the fuzz
// targets, and what a save formats while a test replaces its encoder.

void appendCsv(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord);
QString writeCsv(std::span<const PackedRow> rows, int fieldsPerRecord);

void appendTab(QString &out, std::span<const PackedRow> rows, int fieldsPerRecord);
QString writeTab(std::span<const PackedRow> rows, int fieldsPerRecord);
