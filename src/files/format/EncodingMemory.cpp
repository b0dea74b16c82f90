#include "files/format/EncodingMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xxhash.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr qsizetype kBlock = qsizetype(1) << 20;

struct Identity
{
    QString path;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray hash; // 32 hex digits
    ContactEncoding encoding = ContactEncoding::Gb18030;

    bool sameFile(const Identity &other) const
    {
        return path == other.path && size == other.size && modifiedNs == other.modifiedNs
            && device == other.device && inode == other.inode && hash == other.hash;
    }
};

const char *encodingName(ContactEncoding encoding)
{
    switch (encoding) {
    case ContactEncoding::Utf8:
        return "UTF-8";
    case ContactEncoding::Utf16Le:
        return "UTF-16LE";
    case ContactEncoding::Utf16Be:
        return "UTF-16BE";
    case ContactEncoding::Big5:
        return "Big5";
    case ContactEncoding::Gb18030:
        break;
    }
    return "GB18030";
}

std::optional<ContactEncoding> encodingNamed(QByteArrayView name)
{
    for (const ContactEncoding e : {ContactEncoding::Gb18030, ContactEncoding::Utf8, ContactEncoding::Utf16Le,
                                    ContactEncoding::Utf16Be, ContactEncoding::Big5}) {
        if (name == encodingName(e))
            return e;
    }
    return std::nullopt;
}

struct FileCloser
{
    int fd;
    ~FileCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool statOf(int fd, Identity &id)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    return true;
}

// Follows the bytes of a file block by block: whether they are valid
// multi-byte UTF-8 so far. A sequence cut by a block's end waits for the
// next block.
class Utf8Follower
{
public:
    void add(QByteArrayView block)
    {
        if (!m_valid)
            return;
        QByteArray joined = m_carry;
        joined.append(block.data(), block.size());
        // Keep back the last sequence's start and what follows it.
        qsizetype cut = joined.size();
        for (int back = 0; back < 4 && cut > 0; ++back) {
            const uchar c = uchar(joined[cut - 1]);
            --cut;
            if ((c & 0xC0) != 0x80)
                break;
        }
        if (cut > 0 && uchar(joined[cut]) < 0x80)
            ++cut; // an ASCII byte ends nothing
        check(QByteArrayView(joined).first(cut));
        m_carry = joined.sliced(cut);
    }
    bool finish()
    {
        check(m_carry);
        m_carry.clear();
        return m_valid && m_multiByte;
    }
    bool valid() const { return m_valid; }

private:
    void check(QByteArrayView bytes)
    {
        if (!m_valid || bytes.isEmpty())
            return;
        m_valid = isUtf8(bytes);
        for (qsizetype i = 0; m_valid && !m_multiByte && i < bytes.size(); ++i)
            m_multiByte = uchar(bytes[i]) >= 0x80;
    }

    QByteArray m_carry;
    bool m_valid = true;
    bool m_multiByte = false;
};

enum class Reading { Whole, UntilClear };

// Reads the file at `path` to its identity. With UntilClear the reading
// stops, and nothing is returned, as soon as the bytes cannot be taken for
// anything but GB18030 (no UTF-8 mark, not valid UTF-8, or ASCII alone).
// Nothing either when the file changes while it is read.
std::optional<Identity> identityOf(const QString &path, Reading reading)
{
    Identity id;
    id.path = QFileInfo(path).absoluteFilePath();
    const int fd = ::open(QFile::encodeName(id.path).constData(), O_RDONLY | O_CLOEXEC);
    const FileCloser closer{fd};
    if (fd < 0 || !statOf(fd, id))
        return std::nullopt;
    XXH3_state_t *const state = XXH3_createState();
    if (!state)
        return std::nullopt;
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> ownState(state, &XXH3_freeState);
    XXH3_128bits_reset(state);
    Utf8Follower utf8;
    bool withMark = false;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (bool first = true;; first = false) {
        const ssize_t got = ::read(fd, block.data(), size_t(kBlock));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const QByteArrayView bytes(block.constData(), got);
        if (first)
            withMark = bytes.startsWith("\xEF\xBB\xBF");
        XXH3_128bits_update(state, bytes.data(), size_t(got));
        total += got;
        if (reading == Reading::UntilClear && !withMark) {
            utf8.add(bytes);
            if (!utf8.valid())
                return std::nullopt;
        }
    }
    if (reading == Reading::UntilClear && !withMark && !utf8.finish())
        return std::nullopt;
    Identity after;
    if (!statOf(fd, after) || after.size != id.size || after.modifiedNs != id.modifiedNs || total != id.size)
        return std::nullopt;
    const XXH128_hash_t hash = XXH3_128bits_digest(state);
    id.hash = QByteArray::number(qulonglong(hash.high64), 16).rightJustified(16, '0')
        + QByteArray::number(qulonglong(hash.low64), 16).rightJustified(16, '0');
    return id;
}

std::vector<Identity> load(const QString &storeFile)
{
    std::vector<Identity> entries;
    QFile file(storeFile);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split('\t');
        if (parts.size() != 7)
            continue;
        Identity id;
        const std::optional<ContactEncoding> encoding = encodingNamed(parts[0]);
        bool ok[4] = {};
        id.size = parts[1].toLongLong(&ok[0]);
        id.modifiedNs = parts[2].toLongLong(&ok[1]);
        id.device = parts[3].toULongLong(&ok[2]);
        id.inode = parts[4].toULongLong(&ok[3]);
        id.hash = parts[5];
        id.path = QString::fromUtf8(QByteArray::fromBase64(parts[6]));
        if (!encoding || !ok[0] || !ok[1] || !ok[2] || !ok[3] || id.hash.size() != 32 || id.path.isEmpty())
            continue;
        id.encoding = *encoding;
        entries.push_back(std::move(id));
    }
    return entries;
}

bool makePrivateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

void save(const QString &storeFile, const std::vector<Identity> &entries)
{
    if (!makePrivateFolder(QFileInfo(storeFile).absolutePath()))
        return;
    QSaveFile file(storeFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const size_t first = entries.size() > size_t(EncodingMemory::kCapacity)
        ? entries.size() - size_t(EncodingMemory::kCapacity)
        : 0;
    for (size_t i = first; i < entries.size(); ++i) {
        const Identity &id = entries[i];
        QByteArray line = encodingName(id.encoding);
        line += '\t' + QByteArray::number(id.size) + '\t' + QByteArray::number(id.modifiedNs) + '\t'
            + QByteArray::number(id.device) + '\t' + QByteArray::number(id.inode) + '\t' + id.hash + '\t'
            + id.path.toUtf8().toBase64() + '\n';
        file.write(line);
    }
    file.commit();
}

} // namespace

EncodingMemory::EncodingMemory(QString storeFile) : m_storeFile(std::move(storeFile))
{
}

QString EncodingMemory::defaultStoreFile()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/fonaro/encodings");
}

void EncodingMemory::remember(const QString &path, ContactEncoding encoding)
{
    try {
        // A UTF-16 file, or one of another encoding than GB18030 that is no
        // UTF-8, is read right by the detection only when it has its mark:
        // such files are read whole and kept.
        const bool doubtful = encoding == ContactEncoding::Gb18030;
        std::optional<Identity> id = identityOf(path, doubtful ? Reading::UntilClear : Reading::Whole);
        std::vector<Identity> entries = load(m_storeFile);
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const qsizetype before = qsizetype(entries.size());
        std::erase_if(entries, [&](const Identity &e) { return e.path == absolute; });
        if (!id) {
            if (qsizetype(entries.size()) != before)
                save(m_storeFile, entries);
            return;
        }
        id->encoding = encoding;
        entries.push_back(std::move(*id));
        save(m_storeFile, entries);
    } catch (const std::bad_alloc &) {
        // Knowing less is no failure of the save.
    }
}

std::optional<ContactEncoding> EncodingMemory::recall(const QString &path) const
{
    try {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const std::vector<Identity> entries = load(m_storeFile);
        const Identity *entry = nullptr;
        for (const Identity &e : entries) {
            if (e.path == absolute)
                entry = &e;
        }
        if (!entry)
            return std::nullopt;
        // The cheap comparisons first: a file changed since has another
        // size or time, and is not read for its hash at all.
        Identity now;
        now.path = absolute;
        {
            const int fd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_CLOEXEC);
            const FileCloser closer{fd};
            if (fd < 0 || !statOf(fd, now))
                return std::nullopt;
        }
        if (now.size != entry->size || now.modifiedNs != entry->modifiedNs || now.device != entry->device
            || now.inode != entry->inode) {
            return std::nullopt;
        }
        const std::optional<Identity> read = identityOf(absolute, Reading::Whole);
        if (!read || !read->sameFile(*entry))
            return std::nullopt;
        return entry->encoding;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}
