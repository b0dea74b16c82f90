#pragma once

#include "files/format/EncodingMemory.h"
#include "files/format/ParallelRead.h"

#include <QString>

#include <optional>

// The encoding the list's files are read in: the one the user chose for the
// next read (文件 → 以其他编码重新打开), else the one this program wrote the
// file in, else whatever the file's bytes suggest. Saves are remembered.
class EncodingChoice
{
public:
    explicit EncodingChoice(QString storeFile = EncodingMemory::defaultStoreFile());

    // The options for reading `path` now; a choice for the next read is
    // used up by it.
    ContactReadOptions readOptions(const QString &path);

    // The next read of a list's file goes in `encoding`; clearChoice()
    // drops that when the read does not happen.
    void chooseForNextRead(ContactEncoding encoding) { m_next = encoding; }
    void clearChoice() { m_next.reset(); }

    // A list was written to `path` in full.
    void written(const QString &path);

    // The path of the last read options were given for.
    QString lastReadPath() const { return m_lastRead; }

    EncodingMemory &memory() { return m_memory; }

private:
    EncodingMemory m_memory;
    std::optional<ContactEncoding> m_next;
    QString m_lastRead;
};
