#pragma once

#include "platform/core/PackedRow.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// What the fuzz targets share: a way to stop with a message the fuzzer
// records, and a few ways to turn its bytes into inputs.

// Ends the run as a crash, so that the input is saved as a finding.
[[noreturn]] void fuzzFailure(const char *what);
#define FUZZ_CHECK(condition)                                                  \
    do {                                                                       \
        if (!(condition))                                                      \
            fuzzFailure(#condition);                                           \
    } while (false)

// The bytes as UTF-16 units (native order), lone surrogates made U+FFFD, as
// any text in the grid can be once it has been through a file.
QString fuzzText(const uint8_t *data, size_t size);

// True when every character is ASCII or one of GB2312's (the euro sign too).
bool isAsciiOrGb2312(QStringView text);

// Rows of `fields` cells cut out of `text` at U+0001; the last row is filled
// up with empty cells.
std::vector<PackedRow> fuzzRows(QStringView text, int fields);
