#include "FuzzSupport.h"
#include "../tests/files/ContactReads.h"

#include "files/format/CsvFormat.h"
#include "files/format/ParallelRead.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

// Any file read in pieces of a few bytes on one to four threads gives exactly
// the rows and the completeness of the whole file decoded and parsed in one
// go, as CSV or as TAB of 1 to 6 fields. The first bytes choose the format,
// the fields, the piece size and the threads; the rest is the file, read
// from memory and from disk, where the threads read their pieces themselves
// whenever the file's start settles its encoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const FileKind kind = data[0] & 1 ? FileKind::Tab : FileKind::Csv;
    const int fields = 1 + (data[0] >> 1) % 6;
    ContactReadOptions options;
    // Mostly a few bytes, so that pieces end inside quoted fields, records
    // and multi-byte characters' neighbours; now and then a larger piece.
    options.pieceBytes = data[1] < 224 ? 1 + data[1] % 32 : 32 + (data[1] - 224) * 64;
    options.threads = 1 + data[2] % 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    const QString text = decodeContactFile(bytes);
    const ParsedRows whole = kind == FileKind::Csv ? readCsv(text, fields) : readTab(text, fields);
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    for (const ParsedRows &pieces : {tryReadContactBytes(bytes, kind, fields, options),
                                     tryReadContactFile(path, kind, fields, options)}) {
        FUZZ_CHECK(pieces.complete == whole.complete);
        FUZZ_CHECK(pieces.rows.size() == whole.rows.size());
        for (size_t r = 0; r < whole.rows.size(); ++r) {
            for (int f = 0; f < fields; ++f)
                FUZZ_CHECK(pieces.rows[r].cell(f) == whole.rows[r].cell(f));
        }
    }
    return 0;
}
