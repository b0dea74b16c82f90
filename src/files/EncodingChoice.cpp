#include "files/EncodingChoice.h"

#include <utility>

EncodingChoice::EncodingChoice(QString storeFile) : m_memory(std::move(storeFile))
{
}

ContactReadOptions EncodingChoice::readOptions(const QString &path)
{
    m_lastRead = path;
    ContactReadOptions options;
    options.encoding = std::exchange(m_next, std::nullopt);
    if (!options.encoding)
        options.encoding = m_memory.recall(path);
    return options;
}

void EncodingChoice::written(const QString &path)
{
    m_memory.remember(path, ContactEncoding::Gb18030);
}
