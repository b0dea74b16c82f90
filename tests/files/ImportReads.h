#pragma once

#include "files/format/HeaderCsvFormat.h"
#include "files/format/VCardFormat.h"
#include "platform/core/ProgramError.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The import readers throw ProgramError with the reason a file cannot be
// imported; tests that look at either outcome take both as one value.

struct VCardReadResult
{
    std::vector<PackedRow> rows;
    QString error; // the reason thrown; empty when the file was read
    int groups = 0;
};

inline VCardReadResult tryReadVCards(const QByteArray &bytes)
{
    try {
        VCardRead read = readVCards(bytes);
        return {std::move(read.rows), {}, read.groups};
    } catch (const ProgramError &error) {
        return {{}, error.message(), 0};
    }
}

struct HeaderTableResult : HeaderTable
{
    QString error; // the reason thrown; empty when the file was read
};

inline HeaderTableResult tryParseHeaderCsv(const QByteArray &bytes)
{
    try {
        return {parseHeaderCsv(bytes), {}};
    } catch (const ProgramError &error) {
        return {HeaderTable{}, error.message()};
    }
}
