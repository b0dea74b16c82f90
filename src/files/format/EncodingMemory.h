#pragma once

#include "platform/core/TextCodec.h"

#include <QString>

#include <optional>

// The encodings of the files this program wrote, kept so that a file of ours
// reads back in the encoding it was written in, whatever its bytes look like
// to the detection (a short Chinese list whose GB18030 bytes are valid UTF-8
// as well).
//
// A file is known by its identity: its absolute path, size, modification
// time in nanoseconds, device and inode, and an XXH3 128-bit hash of its
// bytes. Only files whose encoding the bytes leave in doubt are kept (valid
// multi-byte UTF-8 throughout, or a UTF-8 byte-order mark at the start):
// for every other file the detection gives the same answer, so a save of a
// Chinese list costs reading its first bytes back, and the store stays
// small. The store is a text file of at most kCapacity entries, the oldest
// dropped first, private to the user (0600, in a 0700 folder), replaced
// whole on every change.
//
// Failures to read or write the store are never errors: the program then
// knows less, and the detection decides.
class EncodingMemory
{
public:
    static constexpr int kCapacity = 256;

    // `storeFile`: where the entries are kept; its folder is made when missing.
    explicit EncodingMemory(QString storeFile);

    // $XDG_STATE_HOME/fonaro/encodings (~/.local/state/fonaro/encodings).
    static QString defaultStoreFile();

    // `path` has just been written completely in `encoding`: its identity is
    // kept when its bytes could be read otherwise, and any older entry for
    // the path goes.
    void remember(const QString &path, ContactEncoding encoding);

    // The encoding `path` was written in, when the file is still exactly
    // what this program wrote; nothing for any other file.
    std::optional<ContactEncoding> recall(const QString &path) const;

    QString storeFile() const { return m_storeFile; }

private:
    QString m_storeFile;
};
