#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

// The bytes a contact read goes over: a plain file on disk, read where they
// lie at any offset from any thread, or bytes held in memory. Only the
// reader (ParallelRead.cpp and its piece cutting) uses it.

// Thrown where the file's bytes end before the size it had when its read
// began: it was cut short (or changed) meanwhile.
struct FileChangedWhileRead
{};

class ReadSource
{
public:
    // Opens `path` for reading. Throws ProgramError(FileError) with the
    // system's reason as message and the path with it as detail.
    static std::unique_ptr<ReadSource> openFile(const QString &path);
    // The bytes, which must outlive the source.
    static std::unique_ptr<ReadSource> ofBytes(QByteArrayView bytes);

    ReadSource(const ReadSource &) = delete;
    ReadSource &operator=(const ReadSource &) = delete;
    ~ReadSource();

    // Takes the file's state (identity, size and times) as the one this read
    // of the whole content is judged against, and drops any content held
    // from a read before. Bytes in memory never change.
    void beginRead();
    // False when the file is no longer as beginRead() found it: written in
    // place, truncated or grown.
    bool unchangedSinceBegin() const;

    qint64 size() const { return m_size; }
    // Whether the bytes are read where they lie in a plain file (else they
    // are held in memory, or must be taken into it first).
    bool readsAtOffsets() const { return !m_memory && m_plain; }
    // Every byte, when the content is held in memory; else null.
    const char *memory() const { return m_memory; }
    // Reads [offset, offset + count) into `out`. Throws FileChangedWhileRead
    // when the file ends before, ProgramError(FileError) when it fails.
    void readAt(char *out, qint64 offset, qint64 count) const;
    // Reads the whole file into memory, in order (a pipe, a file that shows
    // no size, one whose encoding only the whole content settles), calling
    // `halfway` once about half of it is in. From then on memory() holds it.
    void takeIntoMemory(const std::function<void()> &halfway);

    // A FileError for this source: the reason as message, the path with it
    // as detail.
    [[noreturn]] void fail(const QString &reason) const;
    QString detail(const QString &reason) const;

private:
    ReadSource() = default;
    struct State;

    QString m_path;
    int m_descriptor = -1;
    bool m_plain = false; // a plain file: its bytes may be read at offsets
    std::unique_ptr<State> m_begun;
    QByteArray m_held; // the file's content, once taken into memory
    const char *m_memory = nullptr;
    qint64 m_size = 0;
};
