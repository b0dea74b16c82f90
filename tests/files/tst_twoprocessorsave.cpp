#include "files/format/ContactFile.h"
#include "platform/core/PackedRow.h"
#include "platform/core/Processors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

constexpr int kFields = 21;

std::vector<PackedRow> someRows(int count)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder builder;
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < kFields; ++c) {
            if ((r + c) % 5 == 0)
                builder.append(QString());
            else if (c == 3)
                builder.append(QStringLiteral("说\"好\",%1").arg(r));
            else
                builder.append(QStringLiteral("张%1-%2").arg(r).arg(c));
        }
        rows.push_back(builder.take());
    }
    return rows;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// On two processors the engine has one worker: it and the writing thread make
// a save's pieces between them. The file is the one a save in one piece
// writes, however the pieces fell to the two.
class tst_TwoProcessorSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUsableProcessorsForTesting(2);
        QVERIFY(m_dir.isValid());
    }

    void sameFileAsInOnePiece_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<qsizetype>("pieceUnits");
        QTest::newRow("CSV, pieces of a few rows") << true << qsizetype(300);
        QTest::newRow("CSV, pieces of one row") << true << qsizetype(1);
        QTest::newRow("TAB, pieces of a few rows") << false << qsizetype(300);
        QTest::newRow("TAB, pieces of one row") << false << qsizetype(1);
    }

    void sameFileAsInOnePiece()
    {
        QFETCH(bool, csv);
        QFETCH(qsizetype, pieceUnits);
        const std::vector<PackedRow> rows = someRows(400);
        const QString whole = m_dir.filePath(QStringLiteral("whole"));
        const QString pieces = m_dir.filePath(QStringLiteral("pieces"));
        ContactWriteOptions onePiece;
        onePiece.pieceUnits = qsizetype(1) << 30;
        ContactWriteOptions many;
        many.pieceUnits = pieceUnits;
        const auto write = csv ? writeCsvFile : writeTabFile;
        write(whole, rows, kFields, onePiece);
        for (int round = 0; round < 5; ++round) { // the pieces fall otherwise each time
            write(pieces, rows, kFields, many);
            QCOMPARE(bytesOf(pieces), bytesOf(whole));
        }
        QVERIFY(bytesOf(whole).size() > 400 * kFields);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_APPLESS_MAIN(tst_TwoProcessorSave)
#include "tst_twoprocessorsave.moc"
