#pragma once

#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvText.h"
#include "files/format/TransferEncoding.h"

#include <QByteArray>
#include <QString>

// The bytes of a CSV file with a header row, read in an encoding that can be
// chosen again: each choice reads the file anew, so the titles and values
// the mapping dialog shows are those the import would take, and the bytes
// the encoding cannot read are counted before anything is imported.
class HeaderCsvSource
{
public:
    // Reads `bytes` in the encoding they most likely are in; `options` size
    // the pieces it is read in and the threads (HeaderCsvText.h).
    explicit HeaderCsvSource(QByteArray bytes, HeaderCsvReadOptions options = {});

    void setEncoding(TransferEncoding encoding);
    TransferEncoding encoding() const { return m_encoding; }
    TransferEncoding detectedEncoding() const { return m_detected; }

    // The file read in encoding(), and why it cannot be imported at all
    // (empty when it can). The table holds the titles, the count of records
    // and the mapping dialog's samples; its body reads every record again
    // from the bytes, in pieces on every core, when it is mapped: no table of
    // all the file's strings is held.
    const HeaderTable &table() const { return m_table; }
    QString error() const { return m_error; }
    // The file's NUL bytes decided how it reads (UTF-32, UTF-16 without a
    // byte-order mark, or refused), whatever encoding was chosen.
    bool toldByNulBytes() const { return m_toldByNulBytes; }

    // Characters that stand for bytes encoding() does not read, and the line
    // of the first of them (0 when none).
    qsizetype invalidCharacters() const { return m_invalid; }
    int firstInvalidLine() const { return m_firstInvalidLine; }
    // What to tell the user about them; empty when there are none.
    QString invalidBytesWarning() const;

private:
    void read();

    QByteArray m_bytes;
    HeaderCsvReadOptions m_options;
    TransferEncoding m_detected;
    TransferEncoding m_encoding;
    HeaderTable m_table;
    QString m_error;
    bool m_toldByNulBytes = false;
    qsizetype m_invalid = 0;
    int m_firstInvalidLine = 0;
};
