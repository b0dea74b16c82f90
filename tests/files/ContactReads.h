#pragma once

#include "files/format/ParallelRead.h"
#include "files/format/ParsedRows.h"

// The contact file reader throws CutShortRead, with the rows read, for a file
// that ends inside a record; tests that compare it with the whole text
// parsed at once take both outcomes as one ParsedRows.

template<typename Read>
ParsedRows asParsedRows(Read read)
{
    ParsedRows parsed;
    try {
        parsed.rows = read();
    } catch (CutShortRead &cut) {
        parsed.rows = std::move(cut.rows());
        parsed.complete = false;
    }
    return parsed;
}

inline ParsedRows tryReadContactFile(const QString &path, FileKind kind, int fields,
                                     const ContactReadOptions &options = {})
{
    return asParsedRows([&] { return readContactFile(path, kind, fields, options); });
}

inline ParsedRows tryReadContactBytes(const QByteArray &bytes, FileKind kind, int fields,
                                      const ContactReadOptions &options = {})
{
    return asParsedRows([&] { return readContactBytes(bytes, kind, fields, options); });
}
