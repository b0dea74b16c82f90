#include "files/format/EncodingMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

// The store of the encodings this program wrote its files in.

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

void setModified(const QString &path, time_t when)
{
    const struct utimbuf times{when, when};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// "Zo毛" in GB18030: valid UTF-8 too (Zoë).
const QByteArray kDoubtful("\"Zo\xC3\xAB\"\r\n");

} // namespace

using FileChange = std::function<void(const QString &path)>;
Q_DECLARE_METATYPE(FileChange)

class tst_EncodingMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = m_dir->filePath(QStringLiteral("state/fonaro/encodings"));
    }

    void remembersWhatIsInDoubt_data();
    void remembersWhatIsInDoubt();
    void anyChangeForgets_data();
    void anyChangeForgets();
    void keepsTheLatestEntries();
    void storeIsPrivate();
    void damagedStoreIsIgnored();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
};

// Only files whose bytes could be taken for another encoding are kept: the
// others read right without.
void tst_EncodingMemory::remembersWhatIsInDoubt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");
    QTest::newRow("valid UTF-8 as well") << kDoubtful << true;
    QTest::newRow("GB18030 that is no UTF-8") << QByteArray("\"\xC4\xE3\xBA\xC3\"\r\n") << false;
    QTest::newRow("ASCII alone") << QByteArray("\"Tom\"\r\n") << false;
    QTest::newRow("starting like a UTF-8 mark") << QByteArray("\xEF\xBB\xBF\xC4\xE3\r") << true;
    QTest::newRow("no UTF-8 past the first block")
        << QByteArray(3 << 20, 'a') + QByteArray("\xC4\xE3") << false;
    QTest::newRow("a character across a block's end")
        << QByteArray((1 << 20) - 1, 'a') + QByteArray("\xC3\xAB") << true;
}

void tst_EncodingMemory::remembersWhatIsInDoubt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    const QString path = file(QStringLiteral("list.csv"));
    writeBytes(path, bytes);
    EncodingMemory memory(m_store);
    memory.remember(path, ContactEncoding::Gb18030);
    QCOMPARE(memory.recall(path).has_value(), kept);
    if (kept)
        QCOMPARE(*memory.recall(path), ContactEncoding::Gb18030);
    // Another instance (another window, the next start) knows it too.
    QCOMPARE(EncodingMemory(m_store).recall(path).has_value(), kept);
}


void tst_EncodingMemory::anyChangeForgets_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::newRow("other bytes, same size and time") << FileChange([](const QString &path) {
        const time_t was = statOf(path).st_mtime;
        writeBytes(path, QByteArray(kDoubtful).replace("Zo", "Zu"));
        setModified(path, was);
    });
    QTest::newRow("the same bytes written again") << FileChange([](const QString &path) {
        setModified(path, statOf(path).st_mtime + 5);
    });
    QTest::newRow("replaced by another file") << FileChange([](const QString &path) {
        const time_t was = statOf(path).st_mtime;
        const QString other = path + QStringLiteral(".new");
        writeBytes(other, kDoubtful);
        setModified(other, was);
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    });
    QTest::newRow("gone") << FileChange([](const QString &path) { QFile::remove(path); });
}

void tst_EncodingMemory::anyChangeForgets()
{
    QFETCH(FileChange, change);
    const QString path = file(QStringLiteral("list.csv"));
    writeBytes(path, kDoubtful);
    setModified(path, 1700000000);
    EncodingMemory memory(m_store);
    memory.remember(path, ContactEncoding::Gb18030);
    QVERIFY(memory.recall(path));
    change(path);
    QVERIFY(!memory.recall(path));
}

// The oldest go first; saving a file again keeps one entry for it.
void tst_EncodingMemory::keepsTheLatestEntries()
{
    EncodingMemory memory(m_store);
    const int files = EncodingMemory::kCapacity + 3;
    for (int i = 0; i < files; ++i) {
        const QString path = file(QStringLiteral("%1.csv").arg(i));
        writeBytes(path, kDoubtful);
        memory.remember(path, ContactEncoding::Gb18030);
    }
    memory.remember(file(QStringLiteral("%1.csv").arg(files - 1)), ContactEncoding::Gb18030);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!memory.recall(file(QStringLiteral("%1.csv").arg(i))));
    for (int i = 3; i < files; ++i)
        QVERIFY2(memory.recall(file(QStringLiteral("%1.csv").arg(i))), qPrintable(QString::number(i)));
    QFile store(m_store);
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll().count('\n'), EncodingMemory::kCapacity);
}

void tst_EncodingMemory::storeIsPrivate()
{
    const QString path = file(QStringLiteral("list.csv"));
    writeBytes(path, kDoubtful);
    EncodingMemory(m_store).remember(path, ContactEncoding::Gb18030);
    QCOMPARE(statOf(m_store).st_mode & 0777, mode_t(0600));
    QCOMPARE(statOf(QFileInfo(m_store).absolutePath()).st_mode & 0777, mode_t(0700));
}

void tst_EncodingMemory::damagedStoreIsIgnored()
{
    const QString path = file(QStringLiteral("list.csv"));
    writeBytes(path, kDoubtful);
    EncodingMemory memory(m_store);
    memory.remember(path, ContactEncoding::Gb18030);
    QFile store(m_store);
    QVERIFY(store.open(QIODevice::Append));
    store.write("nonsense\tline\n\xFF\xFE\n");
    store.close();
    QVERIFY(memory.recall(path));
    writeBytes(m_store, QByteArray("\0\0\0", 3));
    QVERIFY(!memory.recall(path));
}

QTEST_APPLESS_MAIN(tst_EncodingMemory)
#include "tst_encodingmemory.moc"
