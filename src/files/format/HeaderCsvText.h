#pragma once

#include "files/format/HeaderCsvParse.h"
#include "files/format/TransferEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The text of a header-row CSV file in pieces, each cut just after a line
// feed, read on the threads of the program's engine (platform/core/Parallel.h)
// and joined in file order: neither the whole text nor a table of all its
// records is ever held, only the file's bytes and the pieces in work. A file
// in UTF-16 is decoded whole first (its pieces are then views of the text).

struct HeaderCsvReadOptions
{
    // Bytes (units of a decoded text) of a piece; 0 chooses by the size and
    // the threads. Tests make it tiny, so that pieces end inside quoted
    // fields and records.
    qsizetype pieceBytes = 0;
    // The most threads that read at once, the calling one included; 0 takes
    // every thread the engine has.
    int threads = 0;
};

class HeaderCsvText
{
public:
    // The bytes in `encoding`, its byte-order mark skipped.
    HeaderCsvText(QByteArray bytes, TransferEncoding encoding, HeaderCsvReadOptions options = {});
    // A text decoded already.
    explicit HeaderCsvText(QString text, HeaderCsvReadOptions options = {});

    // The separator the header line names (HeaderCsvFormat.h).
    QChar separator() const { return m_separator; }
    qsizetype pieceCount() const { return qsizetype(m_cuts.size()) - 1; }
    // Piece k as text; `holder` keeps it where it had to be decoded. Throws
    // ProgramError(FileError) when no decoder reads the encoding.
    QStringView piece(qsizetype k, QString &holder) const;

    // Runs work(k) for every piece on up to the options' threads, the calling
    // one included, and join(k) on the calling thread for k = 0, 1, ... in
    // order, each once work(k) has returned. The first failure of either is
    // rethrown once the threads are done, and no piece is begun after it.
    // The progress (the bytes joined) goes to reportProgress.
    void forEachPiece(const std::function<void(qsizetype)> &work, const std::function<void(qsizetype)> &join) const;

private:
    void cut(qsizetype pieceBytes);

    QByteArray m_bytes;
    TransferEncoding m_encoding = TransferEncoding::Utf8;
    QString m_text;
    bool m_decoded = false; // the pieces are views of m_text
    int m_threads = 0;
    std::vector<qsizetype> m_cuts; // piece k is [m_cuts[k], m_cuts[k + 1])
    QChar m_separator = u',';
};

// Every record of `text` (those that hold text), each piece read on its own
// on the guess that it starts a record, and set right while joined: where
// the piece before ended inside a quoted field, the calling thread reads the
// piece again on from there, up to the first record end both readings share,
// and takes the guess's records after it (from there on the two readings are
// one). `Records` collects the records of one piece:
//   void record(std::span<const QStringView> fields, qsizetype end);
//   std::vector<qsizetype> ends;     // the ends of its records, in order
//   bool resumableAt(size_t i) const; // may the records after i be taken as read
// make() gives an empty one; take(records, from) joins its records from
// index `from` on. Returns false when the text ends inside quotes.
template<typename Records, typename Make, typename Take>
bool readHeaderCsvRecords(const HeaderCsvText &text, Make &&make, Take &&take,
                          const std::function<void(qsizetype, QStringView)> &pieceRead = {})
{
    const qsizetype count = text.pieceCount();
    struct Slot
    {
        std::optional<Records> records;
        HeaderCsvCarry carry;
        bool closed = true;
    };
    std::vector<Slot> outcomes(static_cast<size_t>(count));
    HeaderCsvCarry carry; // where the pieces joined so far leave off
    bool closed = true;
    HeaderCsvParser again(text.separator());
    text.forEachPiece(
            [&](qsizetype k) {
                QString holder;
                const QStringView piece = text.piece(k, holder);
                if (pieceRead)
                    pieceRead(k, piece);
                HeaderCsvParser parser(text.separator());
                Records records = make();
                Slot &slot = outcomes[size_t(k)];
                slot.closed = parser.parse(piece, slot.carry, k + 1 == count,
                                           [&records](std::span<const QStringView> fields, qsizetype end) {
                                               records.record(fields, end);
                                               return true;
                                           });
                slot.records.emplace(std::move(records));
            },
            [&](qsizetype k) {
                Slot &slot = outcomes[size_t(k)];
                if (carry.isEmpty()) {
                    take(*slot.records, 0);
                    carry = std::move(slot.carry);
                    closed = slot.closed;
                } else {
                    QString holder;
                    const QStringView piece = text.piece(k, holder);
                    Records redone = make();
                    const std::vector<qsizetype> &ends = slot.records->ends;
                    size_t j = 0;
                    std::optional<size_t> met;
                    const bool ok = again.parse(piece, carry, k + 1 == count,
                                                [&](std::span<const QStringView> fields, qsizetype end) {
                                                    redone.record(fields, end);
                                                    while (j < ends.size() && ends[j] < end)
                                                        ++j;
                                                    if (j < ends.size() && ends[j] == end && slot.records->resumableAt(j)) {
                                                        met = j;
                                                        return false;
                                                    }
                                                    return true;
                                                });
                    take(redone, 0);
                    if (met) {
                        take(*slot.records, *met + 1);
                        carry = std::move(slot.carry);
                        closed = slot.closed;
                    } else {
                        closed = ok;
                    }
                }
                slot.records.reset();
                slot.carry = HeaderCsvCarry();
            });
    return closed;
}

// The line a quote that is never closed opened on (read in sequence: for
// the message of a file that cannot be read).
int unclosedQuoteLine(const HeaderCsvText &text);
