#pragma once

#include "files/format/HeaderRules.h"
#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

// Contacts as a CSV file with a header row, the shape address books and
// phones export: the first record names the columns.
//
// Read: UTF-8 with or without byte-order mark, UTF-16 with or without one,
// UTF-32, or GB18030;
// RFC 4180 quoting (a quoted field may hold commas, line breaks and doubled
// quotes); CR LF, LF or CR between records; fields separated by commas (by
// tabs or semicolons when the header holds those and no comma). Records
// whose fields are all empty are skipped. A quote that is never closed makes
// the whole read fail.
//
// Written: UTF-8 with byte-order mark (so spreadsheets read it right), the 21
// column titles as header, a field quoted when it holds a comma, a quote, a
// line break or leading or trailing spaces, quotes doubled, CR LF after each
// record.


// The header and records of a file. Throws ProgramError(FileError) saying
// in a few words why the file cannot be imported (a quote never closed, no
// header row, bytes of no encoding it reads).
class HeaderCsvText;

// What a table read by HeaderCsvSource keeps instead of its records: the
// file's text, which mapHeaderRecords reads again in pieces on every core,
// turning each record straight into a contact.
struct HeaderCsvBody
{
    std::shared_ptr<const HeaderCsvText> text;
    qsizetype records = 0; // after the header
    qsizetype widest = 0;  // the most fields of any record, the header's included
};

struct HeaderTable
{
    QStringList titles;                // the header, trimmed
    // The records after it; with `body`, only those that hold the first
    // three values of a column (the mapping dialog's samples), each holding
    // only those values.
    std::vector<QStringList> records;
    std::shared_ptr<const HeaderCsvBody> body;

    qsizetype recordCount() const { return body ? body->records : qsizetype(records.size()); }
};
HeaderTable parseHeaderCsv(const QByteArray &bytes);
// The same for text already decoded (in an encoding the user chose).
HeaderTable parseHeaderCsvText(const QString &text);

// The target a column title suggests, matched without regard to case, spaces,
// hyphens, underscores and digits against the 21 titles and the names common
// exports use ("Mobile Phone", "E-mail Address", "姓名", "Group Membership",
// ...). Unknown titles go to HeaderTarget::Note.
int guessHeaderTarget(const QString &title);
std::vector<int> guessHeaderMapping(const QStringList &titles);

// The contacts of `table`, `mapping` giving each column's target (columns
// past the mapping, and past the header, go to 备注; the records of its
// body, where it has one, are read from the file's text). A value for a field
// already filled goes to 备注 under its column's title; a whole name fills
// the names only when no column gave them. A PhoneByType column ("Phone 1 -
// Value") goes to 手机, 单位电话 or 家庭电话 as its type column ("Phone 1 -
// Type" or "- Label") says in that record (Mobile, Work, Home, ...; 手机 for
// other kinds and without one). Records with nothing imported are
// left out.
std::vector<PackedRow> mapHeaderRecords(const HeaderTable &table, const std::vector<int> &mapping);

struct HeaderCsvWriteOptions
{
    // Rows a thread formats at a time; 0 takes the usual chunk. Tests make
    // it tiny, so that every row is a chunk of its own.
    std::size_t rowsPerChunk = 0;
    // The most threads that format at once, the calling one included; 0
    // takes every thread the engine has.
    int threads = 0;
};
QByteArray writeHeaderCsv(std::span<const PackedRow> rows, const HeaderCsvWriteOptions &options = {});
// The same bytes written to `path` as they are made, chunk by chunk, through
// the save's own piece writer (writeTransferPieces): the whole file is never
// held. Throws as writeTransferFile does.
void writeHeaderCsvFile(const QString &path, std::span<const PackedRow> rows, const HeaderCsvWriteOptions &options = {});
