#include "files/format/ContactTextWriters.h"
#include "ContactReads.h"
#include "files/format/ContactFile.h"
#include "files/format/ParallelRead.h"
#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"

#include "RowsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

// The file layer on disk: lists saved in many pieces on several threads, and
// every way a save or an open can fail (a converter, memory, the disk's sync
// or close, permissions, links) ends in FileError with the old file as it was
// and no temporary file left behind. Small pieces make a few hundred rows
// behave as a large list does.

namespace {

constexpr int kFields = 21;

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pieces of a few rows each, made on four threads.
ContactWriteOptions smallPieces()
{
    ContactWriteOptions options;
    options.pieceUnits = 256;
    options.threads = 4;
    return options;
}

std::vector<PackedRow> manyRows(int count)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < count; ++r) {
        builder.append(QStringLiteral("张伟%1").arg(r));
        builder.append(QStringLiteral("0138%1").arg(r, 8, 10, QChar(u'0')));
        builder.append(QStringLiteral("北京市海淀区中关村大街%1号 €\U0001F600 \"quoted\"").arg(r));
        builder.append(r % 7 ? QString() : QStringLiteral("line\nbreak"));
        rows.push_back(builder.take());
    }
    return rows;
}

// Puts the real conversion steps back when a test ends, passed or not.
struct StepsReplaced
{
    explicit StepsReplaced(ContactFileSteps steps) { setContactFileStepsForTesting(std::move(steps)); }
    ~StepsReplaced() { setContactFileStepsForTesting({}); }
};

// Where a save that must fail is tried: a folder holding the old file, the
// name saved to and the file whose bytes must stay (a fault may change both),
// the file layer's steps, and the system's reason the error must carry.
struct SaveScene
{
    QString dir;
    QString folder;
    QString path;
    QString judged;
    ContactFileSteps steps;
    QString reason;
};
// Arranges one fault; false when that could not be done.
using SaveFault = std::function<bool(SaveScene &)>;

// A disk step that fails with `error`, as fdatasync(2) or close(2) does.
std::function<int(int)> failingWith(int error, bool closes = false)
{
    return [error, closes](int fd) {
        if (closes)
            ::close(fd);
        errno = error;
        return -1;
    };
}

// An encoder that does `fail` on its n-th piece and encodes the others.
std::function<QByteArray(QStringView)> encoderFailingAt(int n, std::function<QByteArray(QStringView)> fail)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    return [calls, n, fail](QStringView text) { return ++*calls == n ? fail(text) : encodeContactPiece(text); };
}

} // namespace

Q_DECLARE_METATYPE(SaveFault)

class tst_ContactFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largeListsSaveInPieces_data();
    void largeListsSaveInPieces();
    void everyCharacterSavesAsTheConverterWritesIt_data();
    void everyCharacterSavesAsTheConverterWritesIt();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void failedOpenThrows_data();
    void failedOpenThrows();
    void saveThroughALink_data();
    void saveThroughALink();
    void saveKeepsThePermissions();
    void saveKeepsOwnerAndGroup();
    void saveOverAHardLink();
};

void tst_ContactFile::largeListsSaveInPieces_data()
{
    QTest::addColumn<bool>("tab");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<qsizetype>("pieceUnits");
    QTest::addColumn<int>("threads");
    for (const bool tab : {false, true}) {
        const char *format = tab ? "tab" : "csv";
        QTest::addRow("%s, no rows", format) << tab << 0 << qsizetype(256) << 4;
        QTest::addRow("%s, one row", format) << tab << 1 << qsizetype(256) << 4;
        QTest::addRow("%s, many pieces", format) << tab << 200 << qsizetype(1024) << 4;
        QTest::addRow("%s, rows measured on several threads", format) << tab << 600 << qsizetype(256) << 4;
        QTest::addRow("%s, one thread", format) << tab << 300 << qsizetype(256) << 1;
        QTest::addRow("%s, pieces as large lists have them", format) << tab << 300 << qsizetype(0) << 0;
    }
}

// The pieces join into exactly the bytes of the whole text encoded at once,
// and read back as the rows.
void tst_ContactFile::largeListsSaveInPieces()
{
    QFETCH(bool, tab);
    QFETCH(int, rowCount);
    QFETCH(qsizetype, pieceUnits);
    QFETCH(int, threads);
    QTemporaryDir dir;
    const QString path = dir.filePath(tab ? QStringLiteral("list.tab") : QStringLiteral("list.csv"));
    const std::vector<PackedRow> rows = manyRows(rowCount);

    ContactWriteOptions options;
    options.pieceUnits = pieceUnits;
    options.threads = threads;
    tab ? writeTabFile(path, rows, kFields, options) : writeCsvFile(path, rows, kFields, options);
    const QByteArray expected = encodeContactFile(tab ? writeTab(rows, kFields) : writeCsv(rows, kFields));
    QVERIFY(readBytes(path) == expected);
    const ParsedRows back = tryReadContactFile(path, tab ? FileKind::Tab : FileKind::Csv, kFields);
    const QString difference = rowsDifference(back.rows, rows, kFields);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 1);
}

void tst_ContactFile::everyCharacterSavesAsTheConverterWritesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QString bmp;
    for (char32_t u = 1; u < 0x10000; ++u)
        bmp.append(QChar(char16_t(u)));
    QTest::newRow("every BMP unit, surrogates too") << bmp << 5;
    const QString pairs = QStringLiteral("\U0001F600a\U00020000\U0010FFFD") + QChar(0xD800) + QStringLiteral("b")
        + QChar(0xDC00) + QChar(0xDBFF) + QChar(0xDFFF) + QChar(0xDC01) + QChar(0xD83D);
    QTest::newRow("pairs and lone surrogates, at cell edges") << pairs << 4;
    QTest::newRow("euro, quotes, line ends") << QStringLiteral("€\"\"a\"€\r\n\t,€x") << 3;
    QTest::newRow("rows with cells past the fields") << QStringLiteral("张伟,王芳\"€") << 1;
}

// A save formats and encodes in one pass, most characters from a table made
// once from the converter: its bytes must be those of the text formatted
// first and then encoded by the converter, for every character and where
// cells begin and end.
void tst_ContactFile::everyCharacterSavesAsTheConverterWritesIt()
{
    QFETCH(QString, text);
    QFETCH(int, fields);
    QTemporaryDir dir;
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    // Cells of every length up to 13 units, cut anywhere in the text: surrogate
    // pairs are split between cells too.
    for (qsizetype at = 0, length = 0; at < text.size(); at += length) {
        length = std::min<qsizetype>(text.size() - at, 1 + (at / 7) % 13);
        builder.append(QStringView(text).sliced(at, length));
        if (builder.cellCount() == fields + 2)
            rows.push_back(builder.take());
    }
    builder.append(QString());
    rows.push_back(builder.take());

    for (const bool tab : {false, true}) {
        const QString path = dir.filePath(tab ? QStringLiteral("list.tab") : QStringLiteral("list.csv"));
        tab ? writeTabFile(path, rows, fields) : writeCsvFile(path, rows, fields);
        const QByteArray expected = encodeContactFile(tab ? writeTab(rows, fields) : writeCsv(rows, fields));
        const QByteArray saved = readBytes(path);
        QVERIFY2(saved == expected, tab ? "tab" : "csv");
    }
}

void tst_ContactFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<SaveFault>("fault");
    const auto nothing = [](QStringView) { return QByteArray(); };
    QTest::newRow("encoder returns nothing") << SaveFault([=](SaveScene &s) {
        s.steps.encodePiece = nothing;
        return true;
    });
    QTest::newRow("encoder returns short bytes") << SaveFault([](SaveScene &s) {
        s.steps.encodePiece = [](QStringView text) { return encodeContactPiece(text.first(text.size() / 2)); };
        return true;
    });
    QTest::newRow("encoder fails on a later piece") << SaveFault([=](SaveScene &s) {
        s.steps.encodePiece = encoderFailingAt(3, nothing);
        return true;
    });
    // Only a few pieces are made ahead of the one being written, so by the
    // 30th many pieces are in the file and on their way to the disk.
    QTest::newRow("encoder fails after many pieces were written") << SaveFault([=](SaveScene &s) {
        s.steps.encodePiece = encoderFailingAt(30, nothing);
        return true;
    });
    QTest::newRow("out of memory in the encoder") << SaveFault([](SaveScene &s) {
        s.steps.encodePiece = encoderFailingAt(2, [](QStringView) -> QByteArray { throw std::bad_alloc(); });
        return true;
    });
    QTest::newRow("read-only file") << SaveFault([](SaveScene &s) {
        return QFile::setPermissions(s.path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    });
    QTest::newRow("read-only folder") << SaveFault([](SaveScene &s) {
        return QFile::setPermissions(s.folder, QFile::ReadOwner | QFile::ExeOwner);
    });
    QTest::newRow("missing folder") << SaveFault([](SaveScene &s) {
        s.path = s.dir + QStringLiteral("/missing/list.csv");
        return true;
    });
    QTest::newRow("target is a folder") << SaveFault([](SaveScene &s) {
        s.path = s.folder;
        s.judged.clear();
        return true;
    });
    QTest::newRow("link into a read-only folder") << SaveFault([](SaveScene &s) {
        s.path = s.dir + QStringLiteral("/link.csv");
        return QFile::link(s.judged, s.path) && QFile::setPermissions(s.folder, QFile::ReadOwner | QFile::ExeOwner);
    });
    QTest::newRow("link to /dev/full") << SaveFault([](SaveScene &s) {
        s.path = s.dir + QStringLiteral("/full.csv");
        return QFile::link(QStringLiteral("/dev/full"), s.path);
    });
    QTest::newRow("link loop") << SaveFault([](SaveScene &s) {
        s.path = s.dir + QStringLiteral("/a.csv");
        const QString other = s.dir + QStringLiteral("/b.csv");
        return QFile::link(other, s.path) && QFile::link(s.path, other);
    });
    QTest::newRow("sync fails") << SaveFault([](SaveScene &s) {
        s.steps.syncFile = failingWith(EIO);
        s.reason = qt_error_string(EIO);
        return true;
    });
    QTest::newRow("sync fails over quota") << SaveFault([](SaveScene &s) {
        s.steps.syncFile = failingWith(EDQUOT);
        s.reason = qt_error_string(EDQUOT);
        return true;
    });
    QTest::newRow("close fails") << SaveFault([](SaveScene &s) {
        s.steps.closeFile = failingWith(EIO, true);
        s.reason = qt_error_string(EIO);
        return true;
    });
}

void tst_ContactFile::failedSaveKeepsTheOldFile()
{
    QFETCH(SaveFault, fault);
    QTemporaryDir dir;
    SaveScene scene;
    scene.dir = dir.path();
    scene.folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(scene.folder));
    scene.path = QDir(scene.folder).filePath(QStringLiteral("list.csv"));
    scene.judged = scene.path;
    const QByteArray old("\"old\",\"contents\"\r\n");
    QVERIFY(writeBytes(scene.path, old));
    QVERIFY(fault(scene));
    const QString &path = scene.path;
    const QString &judged = scene.judged;
    const QString &folder = scene.folder;
    const ContactFileSteps &steps = scene.steps;
    const QString &reason = scene.reason;

    const bool wasLink = QFileInfo(path).isSymLink();
    const QStringList entries = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    const QStringList folderEntries = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);

    int code = 0;
    QString detail;
    {
        const StepsReplaced replaced(steps);
        try {
            writeCsvFile(path, manyRows(300), kFields, smallPieces());
        } catch (const ProgramError &error) {
            code = error.code();
            detail = error.detail();
        }
        // Exports write their bytes through the same commit.
        if (steps.syncFile || steps.closeFile) {
            QVERIFY_THROWS_EXCEPTION(ProgramError, writeFileBytes(path, "new bytes"));
            QVERIFY(readBytes(judged) == old);
        }
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(code, int(ProgramError::FileError));
    QVERIFY2(detail.startsWith(QDir::toNativeSeparators(path)), qPrintable(detail));
    if (!reason.isEmpty())
        QVERIFY2(detail.endsWith(reason), qPrintable(detail));
    QCOMPARE(QFileInfo(path).isSymLink(), wasLink);
    if (!judged.isEmpty())
        QVERIFY(readBytes(judged) == old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), entries);
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), folderEntries);
}

void tst_ContactFile::failedOpenThrows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("outOfMemory"); // halfway through the read
    QTest::newRow("missing file") << QStringLiteral("missing.csv") << false;
    QTest::newRow("a folder") << QStringLiteral(".") << false;
    QTest::newRow("out of memory while reading") << QStringLiteral("list.csv") << true;
}

void tst_ContactFile::failedOpenThrows()
{
    QFETCH(QString, name);
    QFETCH(bool, outOfMemory);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("list.csv")), "\"张\",\"b\"\r\n"));
    ContactReadOptions options;
    if (outOfMemory)
        options.halfway = [] { throw std::bad_alloc(); };
    for (const bool tab : {false, true}) {
        int code = 0;
        QString detail;
        const QString path = dir.filePath(name);
        try {
            tryReadContactFile(path, tab ? FileKind::Tab : FileKind::Csv, kFields, options);
        } catch (const ProgramError &error) {
            code = error.code();
            detail = error.detail();
        }
        QCOMPARE(code, int(ProgramError::FileError));
        QVERIFY2(detail.startsWith(QDir::toNativeSeparators(path)), qPrintable(detail));
    }
}

void tst_ContactFile::saveThroughALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("relative");
    QTest::newRow("to a file") << true << false;
    QTest::newRow("relative, to a file") << true << true;
    QTest::newRow("to a file not there yet") << false << false;
}

// The link stays a link, and the file it leads to gets the new contents.
void tst_ContactFile::saveThroughALink()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    const QString target = dir.filePath(QStringLiteral("real/list.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    if (targetExists)
        QVERIFY(writeBytes(target, "old\r\n"));
    QVERIFY(QFile::link(relative ? QStringLiteral("real/list.csv") : target, link));

    const std::vector<PackedRow> rows = manyRows(3);
    writeCsvFile(link, rows, kFields, smallPieces());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(readBytes(target) == encodeContactFile(writeCsv(rows, kFields)));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("list.csv")});
}

void tst_ContactFile::saveKeepsThePermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("private.csv"));
    QVERIFY(writeBytes(path, "old\r\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    writeCsvFile(path, manyRows(2), kFields, smallPieces());
    QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// A save over another's file keeps its owner and group, where the process may
// give them (as root, here); a process that may not leaves the file its own.
void tst_ContactFile::saveKeepsOwnerAndGroup()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theirs.csv"));
    QVERIFY(writeBytes(path, "old\r\n"));
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNogroup), 0);
    writeCsvFile(path, manyRows(300), kFields, smallPieces());
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QCOMPARE(status.st_uid, kNobody);
    QCOMPARE(status.st_gid, kNogroup);
    QVERIFY(readBytes(path) == encodeContactFile(writeCsv(manyRows(300), kFields)));
}

// A save puts a new file in the name's place: the name saved to gets the new
// contents, and another hard link to the old file keeps the old ones (as the
// README says), untouched.
void tst_ContactFile::saveOverAHardLink()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    const QString other = dir.filePath(QStringLiteral("other name.csv"));
    QVERIFY(writeBytes(path, "old\r\n"));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const std::vector<PackedRow> rows = manyRows(3);
    writeCsvFile(path, rows, kFields, smallPieces());
    QVERIFY(readBytes(path) == encodeContactFile(writeCsv(rows, kFields)));
    QCOMPARE(readBytes(other), QByteArray("old\r\n"));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(other).constData(), &status), 0);
    QCOMPARE(status.st_nlink, nlink_t(1));
}

QTEST_APPLESS_MAIN(tst_ContactFile)
#include "tst_contactfile.moc"
