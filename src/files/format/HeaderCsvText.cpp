#include "files/format/HeaderCsvText.h"

#include "platform/core/AllocationPoints.h"
#include "platform/core/Parallel.h"
#include "platform/core/Progress.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// As the contact file's reader sizes its pieces: small enough that the ones
// in work add little to the rows, many enough per thread that the threads
// finish together, not so small that handing them out costs more than it
// spreads.
constexpr qsizetype kSmallestPiece = 192 << 10;
constexpr qsizetype kLargestPiece = 1 << 20;
constexpr int kPiecesPerThread = 32;

// The separator the header line names: a comma, else a tab or a semicolon
// when the line holds one.
QChar separatorOf(QStringView text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView header = end >= 0 ? text.first(end) : text;
    if (header.contains(u','))
        return u',';
    if (header.contains(u'\t'))
        return u'\t';
    if (header.contains(u';'))
        return u';';
    return u',';
}

template<typename Unit>
qsizetype afterLineFeed(const Unit *data, qsizetype from, qsizetype size)
{
    for (qsizetype i = from; i < size; ++i) {
        if (data[i] == Unit('\n'))
            return i + 1;
    }
    return size;
}

} // namespace

HeaderCsvText::HeaderCsvText(QByteArray bytes, TransferEncoding encoding, HeaderCsvReadOptions options)
    : m_bytes(std::move(bytes)), m_encoding(encoding), m_threads(options.threads)
{
    if (encoding == TransferEncoding::Utf16) {
        m_text = decodeTransferText(m_bytes, encoding).text;
        m_decoded = true;
        m_bytes = QByteArray();
    }
    cut(options.pieceBytes);
}

HeaderCsvText::HeaderCsvText(QString text, HeaderCsvReadOptions options)
    : m_text(std::move(text)), m_decoded(true), m_threads(options.threads)
{
    cut(options.pieceBytes);
}

void HeaderCsvText::cut(qsizetype pieceBytes)
{
    const qsizetype start = m_decoded ? 0 : transferMarkSize(m_bytes, m_encoding);
    const qsizetype size = m_decoded ? m_text.size() : m_bytes.size();
    const int threads = m_threads > 0 ? m_threads : parallelThreads();
    if (pieceBytes <= 0)
        pieceBytes = std::clamp<qsizetype>((size - start) / (kPiecesPerThread * threads), kSmallestPiece, kLargestPiece);
    m_cuts.push_back(start);
    for (qsizetype boundary = start + pieceBytes; boundary < size; boundary += pieceBytes) {
        const qsizetype at = std::max(boundary, m_cuts.back());
        const qsizetype cut = m_decoded ? afterLineFeed(m_text.utf16(), at, size)
                                        : afterLineFeed(m_bytes.constData(), at, size);
        if (cut > m_cuts.back() && cut < size)
            m_cuts.push_back(cut);
        boundary = std::max(boundary, cut - pieceBytes);
    }
    m_cuts.push_back(size);
    // The header line is in the first piece: it runs to the first line feed.
    QString holder;
    m_separator = separatorOf(piece(0, holder));
}

QStringView HeaderCsvText::piece(qsizetype k, QString &holder) const
{
    const qsizetype begin = m_cuts[size_t(k)];
    const qsizetype end = m_cuts[size_t(k) + 1];
    if (m_decoded)
        return QStringView(m_text).sliced(begin, end - begin);
    allocationPoint();
    holder = decodeTransferPiece(QByteArrayView(m_bytes).sliced(begin, end - begin), m_encoding);
    return holder;
}

void HeaderCsvText::forEachPiece(const std::function<void(qsizetype)> &work,
                                 const std::function<void(qsizetype)> &join) const
{
    const qsizetype count = pieceCount();
    const qint64 total = m_cuts.back();
    std::mutex lock;
    std::vector<char> done(static_cast<size_t>(count), 0);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    qsizetype joined = 0;
    const auto joinReady = [&] {
        while (joined < count) {
            {
                const std::lock_guard guard(lock);
                if (!done[size_t(joined)])
                    return;
            }
            if (failures[size_t(joined)])
                std::rethrow_exception(failures[size_t(joined)]);
            join(joined);
            reportProgress(m_cuts[size_t(joined) + 1], total);
            ++joined;
        }
    };
    const std::thread::id caller = std::this_thread::get_id();
    const auto readOn = [&](qsizetype) {
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                const qsizetype k = next.fetch_add(1, std::memory_order_relaxed);
                if (k >= count)
                    return;
                std::exception_ptr failure;
                try {
                    work(k);
                } catch (...) {
                    failure = std::current_exception();
                    stop = true;
                }
                {
                    const std::lock_guard guard(lock);
                    failures[size_t(k)] = failure;
                    done[size_t(k)] = 1;
                }
                if (std::this_thread::get_id() == caller)
                    joinReady();
            }
        } catch (...) {
            stop = true; // the joining failed: nothing more is begun
            throw;
        }
    };
    const int threads = m_threads > 0 ? m_threads : parallelThreads();
    const qsizetype loops = std::min<qsizetype>(threads, count);
    if (loops <= 1)
        readOn(0);
    else
        forEachInParallel(loops, readOn);
    joinReady();
    // A piece that failed before its turn came ends the reading there.
    if (joined < count) {
        for (qsizetype k = joined; k < count; ++k) {
            if (failures[size_t(k)])
                std::rethrow_exception(failures[size_t(k)]);
        }
    }
}

int unclosedQuoteLine(const HeaderCsvText &text)
{
    HeaderCsvParser parser(text.separator());
    HeaderCsvCarry carry;
    const qsizetype count = text.pieceCount();
    for (qsizetype k = 0; k < count; ++k) {
        QString holder;
        if (!parser.parse(text.piece(k, holder), carry, k + 1 == count,
                          [](std::span<const QStringView>, qsizetype) { return true; }))
            return carry.quoteLine;
    }
    return carry.quoteLine;
}
