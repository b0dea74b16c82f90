#include "ContactReads.h"
#include "TestFiles.h"

#include "files/format/ParallelRead.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kFields = 21;

// A list of `records` records in UTF-8, every field filled, the first cell
// of the first record `first`.
QByteArray utf8List(int records, const QString &first, char separator)
{
    QByteArray bytes;
    for (int r = 0; r < records; ++r) {
        QStringList fields;
        for (int f = 0; f < kFields; ++f)
            fields << (r == 0 && f == 0 ? first : QStringLiteral("张%1-%2").arg(r).arg(f));
        bytes += fields.join(QLatin1Char(separator)).toUtf8() + "\r\n";
    }
    return bytes;
}

struct Path
{
    bool fromFile = true;       // read where the bytes lie, else from memory
    qsizetype pieceBytes = 0;   // 0: as the program chooses
    int threads = 0;
    std::optional<ContactEncoding> chosen; // the user's encoding, or the one remembered
};

} // namespace

Q_DECLARE_METATYPE(Path)

// A UTF-8 file with a byte-order mark (a header-row export of ours, a
// spreadsheet's "CSV UTF-8") opened as a plain list: the mark is no
// character of the first cell, on every way a list is read (whole or in
// pieces, from the file or from memory, in one thread or several, with its
// encoding detected or chosen), CSV and TAB. A file without one reads as
// before, its first cell whole, even when that cell itself starts with the
// character U+FEFF after a first character.
class tst_ByteOrderMark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markIsNoCellText_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<char>("separator");
        QTest::addColumn<Path>("path");
        for (const char separator : {',', '\t'}) {
            const QByteArray kind = separator == ',' ? "CSV" : "TAB";
            QTest::addRow("%s, small, from the file", kind.constData()) << 3 << separator << Path{};
            QTest::addRow("%s, small, from memory", kind.constData()) << 3 << separator << Path{.fromFile = false};
            QTest::addRow("%s, in pieces on threads", kind.constData()) << 2000 << separator << Path{.pieceBytes = 4096, .threads = 4};
            QTest::addRow("%s, in pieces, one thread", kind.constData()) << 2000 << separator << Path{.pieceBytes = 4096, .threads = 1};
            QTest::addRow("%s, in pieces from memory", kind.constData()) << 2000 << separator << Path{.fromFile = false, .pieceBytes = 4096, .threads = 4};
            QTest::addRow("%s, UTF-8 chosen", kind.constData()) << 3 << separator << Path{true, 0, 0, ContactEncoding::Utf8};
            QTest::addRow("%s, UTF-8 chosen, in pieces", kind.constData())
                << 2000 << separator << Path{true, 4096, 4, ContactEncoding::Utf8};
        }
    }

    void markIsNoCellText()
    {
        QFETCH(int, records);
        QFETCH(char, separator);
        QFETCH(Path, path);
        const FileKind kind = separator == ',' ? FileKind::Csv : FileKind::Tab;
        ContactReadOptions options;
        options.pieceBytes = path.pieceBytes;
        options.threads = path.threads;
        options.encoding = path.chosen;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("list"));
        const auto read = [&](const QByteArray &bytes) {
            if (!path.fromFile)
                return tryReadContactBytes(bytes, kind, kFields, options);
            writeFile(file, bytes);
            return tryReadContactFile(file, kind, kFields, options);
        };

        const QString title = QStringLiteral("姓(名)");
        const QByteArray plain = utf8List(records, title, separator);
        const ParsedRows marked = read("\xEF\xBB\xBF" + plain);
        QVERIFY(marked.complete);
        QCOMPARE(int(marked.rows.size()), records);
        QCOMPARE(marked.rows[0].cell(0).toString(), title);
        QCOMPARE(marked.rows.back().cell(kFields - 1).toString(),
                 QStringLiteral("张%1-%2").arg(records - 1).arg(kFields - 1));

        // Without the mark, nothing changes; a U+FEFF inside a cell stays.
        const QString inner = QStringLiteral("a") + QChar(0xFEFF) + QStringLiteral("b");
        const ParsedRows unmarked = read(utf8List(records, inner, separator));
        QVERIFY(unmarked.complete);
        QCOMPARE(int(unmarked.rows.size()), records);
        QCOMPARE(unmarked.rows[0].cell(0).toString(), inner);
    }
};

QTEST_APPLESS_MAIN(tst_ByteOrderMark)
#include "tst_byteordermark.moc"
