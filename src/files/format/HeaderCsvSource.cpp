#include "files/format/HeaderCsvSource.h"

#include "files/format/WideText.h"
#include "platform/core/ProgramError.h"

#include <algorithm>

namespace {

// The mapping dialog shows the first three values of each column.
constexpr int kSamplesPerColumn = 3;

// What one piece's records tell of the file: their ends and widths, the
// first record's fields (the titles, when it is the file's first), and the
// records that hold the first values of a column in the piece: one more than
// the dialog shows, as the file's header may be among them.
struct PieceSummary
{
    struct Sample
    {
        size_t index;
        std::vector<std::pair<qsizetype, QString>> values; // column, value
    };
    static constexpr int kKept = kSamplesPerColumn + 1;

    std::vector<qsizetype> ends;
    std::vector<qsizetype> widths;
    QStringList first;
    std::vector<Sample> samples;
    std::vector<int> perColumn; // values kept of each column, up to kKept

    void record(std::span<const QStringView> fields, qsizetype end)
    {
        const size_t index = ends.size();
        ends.push_back(end);
        widths.push_back(qsizetype(fields.size()));
        if (index == 0) {
            for (QStringView field : fields)
                first << field.toString();
        }
        if (perColumn.size() < fields.size())
            perColumn.resize(fields.size(), 0);
        Sample sample{index, {}};
        for (size_t c = 0; c < fields.size(); ++c) {
            if (perColumn[c] < kKept && !fields[c].trimmed().isEmpty()) {
                ++perColumn[c];
                sample.values.emplace_back(qsizetype(c), fields[c].toString());
            }
        }
        if (!sample.values.empty())
            samples.push_back(std::move(sample));
    }

    // The records after `index` hold every sample of theirs unless a column
    // was full before them.
    bool resumableAt(size_t index) const
    {
        for (const Sample &sample : samples) {
            if (sample.index > index)
                break;
            for (const auto &[column, value] : sample.values) {
                if (perColumn[size_t(column)] == kKept)
                    return false;
            }
        }
        return true;
    }
};

// The pieces' summaries joined: the titles, the count, the widest record
// and the samples.
struct FileSummary
{
    QStringList titles;
    qsizetype records = -1; // the header not counted
    qsizetype widest = 0;
    std::vector<QStringList> samples;
    std::vector<int> perColumn;

    void take(PieceSummary &piece, size_t from)
    {
        auto sample = std::find_if(piece.samples.begin(), piece.samples.end(),
                                   [from](const PieceSummary::Sample &s) { return s.index >= from; });
        for (size_t i = from; i < piece.ends.size(); ++i) {
            widest = std::max(widest, piece.widths[i]);
            const bool header = ++records == 0;
            if (header) {
                for (const QString &title : piece.first)
                    titles << title.trimmed();
            }
            if (sample == piece.samples.end() || sample->index != i)
                continue;
            QStringList kept;
            for (const auto &[column, value] : sample->values) {
                if (perColumn.size() <= size_t(column))
                    perColumn.resize(size_t(column) + 1, 0);
                if (header || perColumn[size_t(column)] >= kSamplesPerColumn)
                    continue;
                ++perColumn[size_t(column)];
                while (kept.size() < column)
                    kept << QString();
                kept << value;
            }
            if (!kept.isEmpty())
                samples.push_back(std::move(kept));
            ++sample;
        }
    }
};

struct TextStats
{
    qsizetype invalid = 0;
    qsizetype lineFeeds = 0;
    qsizetype lineFeedsBeforeInvalid = 0; // before the first invalid character
};

} // namespace

HeaderCsvSource::HeaderCsvSource(QByteArray bytes, HeaderCsvReadOptions options)
    : m_bytes(std::move(bytes)), m_options(options), m_detected(detectTransferEncoding(m_bytes)), m_encoding(m_detected)
{
    read();
}

void HeaderCsvSource::setEncoding(TransferEncoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    read();
}

void HeaderCsvSource::read()
{
    m_error.clear();
    m_table = HeaderTable();
    m_invalid = 0;
    m_firstInvalidLine = 0;
    m_toldByNulBytes = false;
    try {
        // UTF-32, and UTF-16 without a byte-order mark, tell themselves by
        // where their NUL bytes fall, whatever encoding is chosen.
        m_toldByNulBytes = true;
        std::shared_ptr<HeaderCsvText> text;
        if (std::optional<QString> wide = decodeWideText(m_bytes)) {
            text = std::make_shared<HeaderCsvText>(std::move(*wide), m_options);
        } else {
            m_toldByNulBytes = false;
            text = std::make_shared<HeaderCsvText>(m_bytes, m_encoding, m_options);
        }
        // One pass over the text, in pieces on every core: its invalid
        // characters, whether its quotes close, and what the dialog shows.
        std::vector<TextStats> stats(static_cast<size_t>(text->pieceCount()));
        FileSummary summary;
        const bool closed = readHeaderCsvRecords<PieceSummary>(
                *text, [] { return PieceSummary(); },
                [&summary](PieceSummary &piece, size_t from) { summary.take(piece, from); },
                [&stats](qsizetype k, QStringView piece) {
                    TextStats &s = stats[size_t(k)];
                    s.lineFeeds = piece.count(u'\n');
                    const qsizetype at = piece.indexOf(QChar::ReplacementCharacter);
                    if (at >= 0) {
                        s.invalid = piece.count(QChar::ReplacementCharacter);
                        s.lineFeedsBeforeInvalid = piece.first(at).count(u'\n');
                    }
                });
        if (!m_toldByNulBytes) {
            qsizetype lineFeeds = 0;
            for (const TextStats &s : stats) {
                if (s.invalid > 0 && m_invalid == 0)
                    m_firstInvalidLine = 1 + int(lineFeeds + s.lineFeedsBeforeInvalid);
                m_invalid += s.invalid;
                lineFeeds += s.lineFeeds;
            }
        }
        if (!closed)
            throw ProgramError(ProgramError::FileError,
                               QStringLiteral("第 %1 行的引号没有闭合").arg(unclosedQuoteLine(*text)));
        if (summary.records < 0)
            throw ProgramError(ProgramError::FileError, QStringLiteral("文件中没有标题行"));
        auto body = std::make_shared<HeaderCsvBody>();
        body->text = std::move(text);
        body->records = summary.records;
        body->widest = summary.widest;
        m_table.titles = std::move(summary.titles);
        m_table.records = std::move(summary.samples);
        m_table.body = std::move(body);
    } catch (const ProgramError &error) {
        m_error = error.message();
    }
}

QString HeaderCsvSource::invalidBytesWarning() const
{
    if (m_invalid == 0)
        return {};
    return QStringLiteral("文件中有 %1 处字节不是有效的 %2 字符（第一处在第 %3 行），导入后会变成“\uFFFD”。请换一种编码看看。")
        .arg(m_invalid)
        .arg(transferEncodingName(m_encoding))
        .arg(m_firstInvalidLine);
}
