#include "files/format/HeaderCsvSource.h"

#include "files/format/WideText.h"
#include "platform/core/ProgramError.h"

HeaderCsvSource::HeaderCsvSource(QByteArray bytes)
    : m_bytes(std::move(bytes)), m_detected(detectTransferEncoding(m_bytes)), m_encoding(m_detected)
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
    try {
        // UTF-32, and UTF-16 without a byte-order mark, tell themselves by
        // where their NUL bytes fall, whatever encoding is chosen.
        if (const std::optional<QString> wide = decodeWideText(m_bytes)) {
            m_table = parseHeaderCsvText(*wide);
            return;
        }
        DecodedTransferText decoded = decodeTransferText(m_bytes, m_encoding);
        m_invalid = decoded.invalid;
        m_firstInvalidLine = decoded.firstInvalidLine;
        m_table = parseHeaderCsvText(decoded.text);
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
