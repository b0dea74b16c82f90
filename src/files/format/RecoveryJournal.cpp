#include "files/format/RecoveryJournal.h"

#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cstring>
#include <new>

namespace {

constexpr char kJournalMagic[] = "FONAROJ1";
constexpr char kSnapshotMagic[] = "FONAROS1";
constexpr char kSnapshotEnd[] = "FONAROSE";
constexpr quint32 kNullText = 0xFFFFFFFF;
// A record longer than this is damage, not a change (a change that large
// overflows the recorder and goes into a snapshot instead).
constexpr quint32 kLongestRecord = 1u << 30;

class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}

    void u8(quint8 v) { m_out.append(char(v)); }
    void u32(quint32 v)
    {
        const quint32 le = qToLittleEndian(v);
        m_out.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void i32(int v) { u32(quint32(v)); }
    void text(QStringView t)
    {
        if (t.isNull()) {
            u32(kNullText);
            return;
        }
        u32(quint32(t.size()));
        // UTF-16 as it is in memory: this machine's order is little-endian.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        m_out.append(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    }
    void row(const PackedRow &body)
    {
        const int n = body.cellCount();
        i32(body.isNull() ? -1 : n);
        for (int k = 0; k < n; ++k)
            text(body.cell(k).isNull() ? QStringView(u"") : body.cell(k));
    }

private:
    QByteArray &m_out;
};

class Reader
{
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}

    bool atEnd() const { return m_at == m_in.size(); }
    qsizetype left() const { return m_in.size() - m_at; }
    void need(qsizetype n) const
    {
        if (n < 0 || left() < n)
            throw RecoveryDataError();
    }
    quint8 u8()
    {
        need(1);
        return quint8(m_in[m_at++]);
    }
    quint32 u32()
    {
        need(4);
        quint32 v;
        std::memcpy(&v, m_in.data() + m_at, 4);
        m_at += 4;
        return qFromLittleEndian(v);
    }
    int i32() { return int(u32()); }
    QString text()
    {
        const quint32 n = u32();
        if (n == kNullText)
            return {};
        need(qsizetype(n) * 2);
        QString t(reinterpret_cast<const QChar *>(m_in.data() + m_at), qsizetype(n));
        m_at += qsizetype(n) * 2;
        if (t.isNull())
            t = QStringLiteral("");
        return t;
    }
    PackedRow row()
    {
        const int n = i32();
        if (n < 0)
            return {};
        for (int k = 0; k < n; ++k) {
            const quint32 units = u32();
            need(qsizetype(units) * 2);
            m_builder.append(QStringView(reinterpret_cast<const char16_t *>(m_in.data() + m_at), qsizetype(units)));
            m_at += qsizetype(units) * 2;
        }
        return m_builder.take();
    }
    QByteArrayView bytes(qsizetype n)
    {
        need(n);
        const QByteArrayView v = m_in.sliced(m_at, n);
        m_at += n;
        return v;
    }

private:
    QByteArrayView m_in;
    qsizetype m_at = 0;
    PackedRowBuilder m_builder;
};

void checkRow(const RowStore &store, int row, bool onePast = false)
{
    if (row < 0 || row >= store.rowCount() + (onePast ? 1 : 0))
        throw RecoveryDataError();
}

void encodeOp(Writer &w, const JournalOp &op)
{
    w.u8(op.kind);
    switch (op.kind) {
    case JournalOp::Resize:
    case JournalOp::TruncateBodies:
        w.i32(op.count);
        break;
    case JournalOp::WriteRow:
    case JournalOp::InsertBodyKeepingHeads:
        w.i32(op.row);
        w.text(op.head);
        w.row(op.body);
        break;
    case JournalOp::AppendRows:
        w.i32(int(op.bodies.size()));
        for (size_t i = 0; i < op.bodies.size(); ++i) {
            w.text(op.heads[i]);
            w.row(op.bodies[i]);
        }
        break;
    case JournalOp::RemoveBodyKeepingHeads:
        w.i32(op.row);
        w.i32(op.count);
        break;
    case JournalOp::RemoveRow:
        w.i32(op.row);
        break;
    case JournalOp::Permute:
        w.i32(op.row);
        w.i32(int(op.order.size()));
        for (int i : op.order)
            w.i32(i);
        break;
    }
}

JournalOp decodeOp(Reader &r)
{
    JournalOp op;
    const quint8 kind = r.u8();
    if (kind < JournalOp::Resize || kind > JournalOp::Permute)
        throw RecoveryDataError();
    op.kind = JournalOp::Kind(kind);
    switch (op.kind) {
    case JournalOp::Resize:
    case JournalOp::TruncateBodies:
        op.count = r.i32();
        break;
    case JournalOp::WriteRow:
    case JournalOp::InsertBodyKeepingHeads:
        op.row = r.i32();
        op.head = r.text();
        op.body = r.row();
        break;
    case JournalOp::AppendRows: {
        const int n = r.i32();
        r.need(qsizetype(std::max(n, 0)) * 8);
        op.heads.reserve(size_t(n));
        op.bodies.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            op.heads.push_back(r.text());
            op.bodies.push_back(r.row());
        }
        break;
    }
    case JournalOp::RemoveBodyKeepingHeads:
        op.row = r.i32();
        op.count = r.i32();
        break;
    case JournalOp::RemoveRow:
        op.row = r.i32();
        break;
    case JournalOp::Permute: {
        op.row = r.i32();
        const int n = r.i32();
        r.need(qsizetype(std::max(n, 0)) * 4);
        op.order.resize(size_t(std::max(n, 0)));
        for (int &i : op.order)
            i = r.i32();
        break;
    }
    }
    return op;
}

// CRC-32 (the polynomial of zip and PNG): it tells a record the crash cut
// short or the disk damaged from a whole one.
quint32 crcOf(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes)
        crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

void applyJournalOp(RowStore &store, const JournalOp &op)
{
    switch (op.kind) {
    case JournalOp::Resize:
        if (op.count < 0)
            throw RecoveryDataError();
        store.resize(op.count);
        break;
    case JournalOp::WriteRow:
        checkRow(store, op.row);
        store.setHead(op.row, op.head);
        store.setBody(op.row, op.body);
        break;
    case JournalOp::AppendRows:
        for (size_t i = 0; i < op.bodies.size(); ++i)
            store.appendRow(op.heads[i], op.bodies[i]);
        break;
    case JournalOp::RemoveBodyKeepingHeads:
        checkRow(store, op.row);
        store.removeBodyKeepingHeads(op.row, op.count);
        break;
    case JournalOp::InsertBodyKeepingHeads:
        checkRow(store, op.row, true);
        store.insertBodyKeepingHeads(op.row, op.body, op.head);
        break;
    case JournalOp::RemoveRow:
        checkRow(store, op.row);
        store.removeRow(op.row);
        break;
    case JournalOp::TruncateBodies:
        store.truncateBodies(op.count);
        break;
    case JournalOp::Permute: {
        const qsizetype n = qsizetype(op.order.size());
        if (op.row < 0 || op.row + n > store.rowCount())
            throw RecoveryDataError();
        std::vector<bool> seen(size_t(n), false);
        for (int i : op.order) {
            if (i < 0 || i >= n || seen[size_t(i)])
                throw RecoveryDataError();
            seen[size_t(i)] = true;
        }
        store.permute(op.row, op.order);
        break;
    }
    }
}

std::vector<JournalOp> JournalRecorder::take()
{
    std::vector<JournalOp> ops;
    ops.swap(m_ops);
    m_used = 0;
    m_overflowed = false;
    m_changes = 0;
    return ops;
}

void JournalRecorder::countChange()
{
    ++m_changes;
    if (m_onChange)
        m_onChange();
}

void JournalRecorder::overflow()
{
    m_ops.clear();
    m_overflowed = true;
    countChange();
}

void JournalRecorder::add(JournalOp op, qsizetype units)
{
    countChange();
    if (m_overflowed)
        return;
    m_used += units + 16;
    if (m_used > m_budget) {
        m_ops.clear();
        m_overflowed = true;
        return;
    }
    // Typing into one contact writes its row again and again: only the
    // last writing of a row counts when nothing came in between.
    if (op.kind == JournalOp::WriteRow && !m_ops.empty() && m_ops.back().kind == JournalOp::WriteRow
        && m_ops.back().row == op.row) {
        m_ops.back() = std::move(op);
        return;
    }
    m_ops.push_back(std::move(op));
}

// The store has made its change when it tells of it, so recording cannot be
// allowed to fail halfway through a command: with no memory for the
// operation the journal overflows, and the next hand-over writes a whole
// snapshot instead.
void JournalRecorder::rowsResized(const RowStore &, int rows)
{
    try {
        JournalOp op;
        op.kind = JournalOp::Resize;
        op.count = rows;
        add(std::move(op), 0);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::rowWritten(const RowStore &store, int row)
{
    try {
        if (m_overflowed) {
            countChange();
            return;
        }
        JournalOp op;
        op.kind = JournalOp::WriteRow;
        op.row = row;
        op.head = store.head(row).toString();
        op.body = store.body(row);
        add(std::move(op), store.body(row).storageSize());
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::rowsAppended(const RowStore &store, int first, int count)
{
    try {
        if (m_overflowed || qsizetype(count) * 16 > m_budget) {
            overflow();
            return;
        }
        JournalOp op;
        op.kind = JournalOp::AppendRows;
        qsizetype units = 0;
        op.heads.reserve(size_t(count));
        op.bodies.reserve(size_t(count));
        for (int r = first; r < first + count; ++r) {
            op.heads.push_back(store.head(r).toString());
            op.bodies.push_back(store.body(r));
            units += store.body(r).storageSize() + 8;
        }
        add(std::move(op), units);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::bodyRemovedKeepingHeads(const RowStore &, int row, int keptBodyCells)
{
    try {
        JournalOp op;
        op.kind = JournalOp::RemoveBodyKeepingHeads;
        op.row = row;
        op.count = keptBodyCells;
        add(std::move(op), 0);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::bodyInsertedKeepingHeads(const RowStore &store, int row)
{
    try {
        JournalOp op;
        op.kind = JournalOp::InsertBodyKeepingHeads;
        op.row = row;
        op.body = store.body(row);
        op.head = store.head(store.rowCount() - 1).toString();
        add(std::move(op), store.body(row).storageSize());
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::rowRemoved(const RowStore &, int row)
{
    try {
        JournalOp op;
        op.kind = JournalOp::RemoveRow;
        op.row = row;
        add(std::move(op), 0);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::bodiesTruncated(const RowStore &, int bodyCells)
{
    try {
        JournalOp op;
        op.kind = JournalOp::TruncateBodies;
        op.count = bodyCells;
        add(std::move(op), 0);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

void JournalRecorder::rowsPermuted(const RowStore &, int first, const std::vector<int> &order)
{
    try {
        if (m_overflowed || qsizetype(order.size()) * 2 > m_budget) {
            overflow();
            return;
        }
        JournalOp op;
        op.kind = JournalOp::Permute;
        op.row = first;
        op.order = order;
        add(std::move(op), qsizetype(order.size()) * 2);
    } catch (const std::bad_alloc &) {
        overflow();
    }
}

QByteArray journalHeader()
{
    return QByteArray(kJournalMagic, 8);
}

QByteArray encodeJournalRecords(const std::vector<JournalOp> &ops)
{
    QByteArray out;
    QByteArray payload;
    for (const JournalOp &op : ops) {
        payload.clear();
        Writer pw(payload);
        encodeOp(pw, op);
        Writer w(out);
        w.u32(quint32(payload.size()));
        w.u32(crcOf(payload));
        out.append(payload);
    }
    return out;
}

bool decodeJournal(QByteArrayView bytes, std::vector<JournalOp> &ops)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kJournalMagic, 8) != 0)
        return false;
    Reader r(bytes.sliced(8));
    try {
        while (!r.atEnd()) {
            const quint32 length = r.u32();
            const quint32 crc = r.u32();
            if (length > kLongestRecord)
                break;
            const QByteArrayView payload = r.bytes(qsizetype(length));
            if (crcOf(payload) != crc)
                break;
            Reader pr(payload);
            JournalOp op = decodeOp(pr);
            if (!pr.atEnd())
                break;
            ops.push_back(std::move(op));
        }
    } catch (const RecoveryDataError &) {
        // A torn last record: the changes before it stand.
    }
    return true;
}

bool writeSnapshot(QIODevice &out, const RowStore &store)
{
    // Rows are laid out straight into one buffer per megabyte, the layout
    // Writer gives them, without an append per field: a million rows are a
    // few hundred megabytes to format.
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray piece;
    piece.reserve(kPiece + 4096);
    piece.append(kSnapshotMagic, 8);
    Writer(piece).i32(store.rowCount());
    std::vector<QStringView> cells;
    auto put32 = [](char *&at, quint32 v) {
        const quint32 le = qToLittleEndian(v);
        std::memcpy(at, &le, 4);
        at += 4;
    };
    for (int r = 0; r < store.rowCount(); ++r) {
        const QStringView head = store.head(r);
        const PackedRow &body = store.body(r);
        const int n = body.isNull() ? 0 : body.cellCount();
        cells.resize(size_t(n));
        if (n > 0)
            body.cells(cells.data(), n);
        qsizetype bytes = 8 + head.size() * 2 + qsizetype(n) * 4;
        for (QStringView cell : cells)
            bytes += cell.size() * 2;
        const qsizetype at = piece.size();
        piece.resize(at + bytes);
        char *p = piece.data() + at;
        put32(p, head.isNull() ? kNullText : quint32(head.size()));
        if (!head.isEmpty()) {
            std::memcpy(p, head.utf16(), size_t(head.size()) * 2);
            p += head.size() * 2;
        }
        put32(p, body.isNull() ? quint32(-1) : quint32(n));
        for (QStringView cell : cells) {
            put32(p, quint32(cell.size()));
            if (!cell.isEmpty()) {
                std::memcpy(p, cell.utf16(), size_t(cell.size()) * 2);
                p += cell.size() * 2;
            }
        }
        if (piece.size() >= kPiece) {
            if (out.write(piece) != piece.size())
                return false;
            piece.resize(0);
        }
    }
    piece.append(kSnapshotEnd, 8);
    return out.write(piece) == piece.size();
}

RowStore readSnapshot(QByteArrayView bytes)
{
    if (bytes.size() < 20 || std::memcmp(bytes.data(), kSnapshotMagic, 8) != 0
        || std::memcmp(bytes.data() + bytes.size() - 8, kSnapshotEnd, 8) != 0)
        throw RecoveryDataError();
    Reader r(bytes.sliced(8, bytes.size() - 16));
    const int rows = r.i32();
    if (rows < 0 || qsizetype(rows) * 8 > r.left())
        throw RecoveryDataError();
    RowStore store;
    for (int i = 0; i < rows; ++i) {
        QString head = r.text();
        PackedRow body = r.row();
        store.appendRow(head, std::move(body));
    }
    if (!r.atEnd())
        throw RecoveryDataError();
    return store;
}
