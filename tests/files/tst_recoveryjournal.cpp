#include "RecoveryTestSupport.h"
#include "RowsTestSupport.h"

#include "files/format/RecoveryJournal.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

namespace {

RowStore viaSnapshot(const RowStore &store)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeSnapshot(buffer, store))
        return {};
    return readSnapshot(buffer.data());
}

void replay(RowStore &store, const std::vector<JournalOp> &ops)
{
    QByteArray bytes = journalHeader() + encodeJournalRecords(ops);
    std::vector<JournalOp> read;
    QVERIFY(decodeJournal(bytes, read));
    QCOMPARE(read.size(), ops.size());
    for (const JournalOp &op : read)
        applyJournalOp(store, op);
}

QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces{"张", "伟", "a", "0571-8765432", "", "\t", "\r\n", "路明", "\"", "😀"};
    QString text;
    const int n = int(random.bounded(4));
    for (int i = 0; i < n; ++i)
        text += pieces[int(random.bounded(pieces.size()))];
    return text;
}

// One random change of every kind a grid makes, through the store's own calls.
void randomChange(RowStore &store, QRandomGenerator &random)
{
    const int rows = store.rowCount();
    const int row = rows > 1 ? 1 + int(random.bounded(rows - 1)) : 0;
    switch (random.bounded(12)) {
    case 0:
        store.setCell(row, int(random.bounded(22)), randomText(random));
        break;
    case 1:
        store.setHead(row, QString::number(random.bounded(100)));
        break;
    case 2: {
        QStringList cells;
        for (int k = 0; k < 21; ++k)
            cells << randomText(random);
        store.appendRow(QString::number(rows), packedRow(cells));
        break;
    }
    case 3:
        store.appendNumberedRows({packedRow({randomText(random)}), packedRow({})}, rows);
        break;
    case 4:
        if (rows > 2)
            store.removeBodyKeepingHeads(row, int(random.bounded(2)));
        break;
    case 5:
        store.insertBodyKeepingHeads(row, packedRow({randomText(random), randomText(random)}), QString::number(rows));
        break;
    case 6:
        if (rows > 2)
            store.removeRow(row);
        break;
    case 7: {
        std::vector<int> order(size_t(rows - 1));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::shuffle(order.begin(), order.end(), random);
        store.permute(1, order);
        break;
    }
    case 8:
        store.spreadTabbed(row, int(random.bounded(3)), 21, randomText(random) + u'\t' + randomText(random));
        break;
    case 9:
        if (random.bounded(8) == 0)
            store.resize(std::max(1, rows + int(random.bounded(5)) - 2));
        else
            store.setBody(row, packedRow({randomText(random)}));
        break;
    case 10: {
        // Several contacts out at once, as a delete of the selected ones.
        std::vector<int> gone;
        for (int r = 1; r < rows; ++r) {
            if (random.bounded(3) == 0 && int(gone.size()) + 2 < rows)
                gone.push_back(r);
        }
        store.removeBodiesKeepingHeads(gone);
        store.numberHeads(1, 1);
        break;
    }
    case 11: {
        // And in again, at their final places, with null numbers at the end.
        std::vector<std::pair<int, PackedRow>> coming;
        for (int at = 1; at <= rows; at += 1 + int(random.bounded(3)))
            coming.emplace_back(at, packedRow({randomText(random)}));
        store.insertBodiesKeepingHeads(std::move(coming));
        break;
    }
    }
}

} // namespace

// The unsaved changes of a list as the recovery store keeps them: a
// snapshot and the journal after it give back every text.
class tst_RecoveryJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replayGivesTheListBack_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<qsizetype>("budget"); // the recorder's, in text units
        QTest::newRow("journal only") << 1u << qsizetype(1);
        QTest::newRow("journal only, another seed") << 7u << qsizetype(1);
        QTest::newRow("small budget: snapshots between") << 3u << qsizetype(40);
    }

    // A few hundred mixed changes, handed out in batches as the store's
    // flushes do; an overflowed batch is replaced by a snapshot.
    void replayGivesTheListBack()
    {
        QFETCH(quint32, seed);
        QFETCH(qsizetype, budget);
        QRandomGenerator random(seed);
        RowStore live;
        live.appendRow(u"", packedRow({"姓(名)", "名(英文名)", "职位"}));
        for (int r = 1; r <= 5; ++r)
            live.appendRow(QString::number(r), packedRow({"张三", "", "经理"}));
        RowStore recovered = viaSnapshot(live);
        JournalRecorder recorder(budget == 1 ? 1 << 24 : budget);
        live.setObserver(&recorder);
        int snapshots = 0;
        for (int step = 0; step < 400; ++step) {
            randomChange(live, random);
            if (random.bounded(5) != 0 && step != 399)
                continue;
            const bool overflowed = recorder.overflowed();
            std::vector<JournalOp> ops = recorder.take();
            if (overflowed) {
                recovered = viaSnapshot(live);
                ++snapshots;
            } else {
                replay(recovered, ops);
            }
            QCOMPARE(storeTexts(recovered), storeTexts(live));
        }
        QCOMPARE(snapshots > 0, budget != 1);
    }

    // A record cut short by a crash, or damaged, ends the replay there: the
    // changes before it stand.
    void tornAndDamagedRecords()
    {
        std::vector<JournalOp> ops(3);
        for (int i = 0; i < 3; ++i) {
            ops[size_t(i)].kind = JournalOp::WriteRow;
            ops[size_t(i)].row = i;
            ops[size_t(i)].head = QString::number(i);
            ops[size_t(i)].body = packedRow({"联系人", QString::number(i)});
        }
        const QByteArray whole = journalHeader() + encodeJournalRecords(ops);
        std::vector<JournalOp> read;
        QVERIFY(decodeJournal(whole.left(whole.size() - 3), read));
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(read[1].body.cell(1).toString(), QStringLiteral("1"));

        QByteArray damaged = whole;
        const qsizetype second = journalHeader().size() + encodeJournalRecords({ops[0]}).size();
        damaged[second + 12] = char(damaged[second + 12] ^ 0x40);
        read.clear();
        QVERIFY(decodeJournal(damaged, read));
        QCOMPARE(read.size(), size_t(1));

        read.clear();
        QVERIFY(!decodeJournal(QByteArray("not a journal"), read));
    }

    void damagedSnapshotIsRefused_data()
    {
        QTest::addColumn<int>("cut"); // bytes cut from the end
        QTest::addColumn<int>("flip"); // a byte changed, -1 none
        QTest::newRow("cut short") << 9 << -1;
        QTest::newRow("row count changed") << 0 << 8;
    }

    void damagedSnapshotIsRefused()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        RowStore store;
        store.appendRow(u"", packedRow({"姓(名)"}));
        store.appendRow(u"1", packedRow({"张三", "13800138000"}));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(writeSnapshot(buffer, store));
        QByteArray bytes = buffer.data();
        bytes.chop(cut);
        if (flip >= 0)
            bytes[flip] = char(bytes[flip] + 1);
        QVERIFY_THROWS_EXCEPTION(RecoveryDataError, readSnapshot(bytes));
    }

    // A journal that belongs to another list (a row it writes is not there)
    // is refused, never applied halfway at random places.
    void foreignJournalIsRefused()
    {
        RowStore store;
        store.appendRow(u"", packedRow({}));
        JournalOp op;
        op.kind = JournalOp::RemoveRow;
        op.row = 5;
        QVERIFY_THROWS_EXCEPTION(RecoveryDataError, applyJournalOp(store, op));
        op.kind = JournalOp::Permute;
        op.row = 0;
        op.order = {0, 0};
        QVERIFY_THROWS_EXCEPTION(RecoveryDataError, applyJournalOp(store, op));
    }
};

QTEST_APPLESS_MAIN(tst_RecoveryJournal)
#include "tst_recoveryjournal.moc"
