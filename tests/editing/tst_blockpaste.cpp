#include "MainWindowFixture.h"

#include "editing/BlockPaste.h"
#include "editing/ListHistory.h"
#include "platform/grid/FlexGrid.h"
#include "rows/ContactList.h"

#include <QTest>

using Contacts = QList<QStringList>;
Q_DECLARE_METATYPE(Contacts)

namespace {

// Everything a paste can change: the cells of every row, the numbers, the
// cursor and selection, the fields it dropped, and whether it made a step.
struct ListState
{
    Contacts rows;
    QStringList numbers;
    QRect selection;
    qint64 dropped = 0;
    int steps = 0;
    bool operator==(const ListState &) const = default;
};

QString describe(const ListState &s)
{
    QStringList rows;
    for (const QStringList &row : s.rows)
        rows << row.join(QStringLiteral("|"));
    return QStringLiteral("%1 rows [%2] numbers [%3] selection %4,%5-%6,%7 dropped %8 steps %9")
        .arg(s.rows.size())
        .arg(rows.join(QStringLiteral(" / ")), s.numbers.join(u','))
        .arg(s.selection.left())
        .arg(s.selection.top())
        .arg(s.selection.right())
        .arg(s.selection.bottom())
        .arg(s.dropped)
        .arg(s.steps);
}

} // namespace

// The whole-text paste (the text read in pieces on every core, the rows
// exchanged at once) against the row-by-row paste of the same text: the same
// list, cursor and dropped fields, and undo and redo give the same lists.
class tst_BlockPaste : public QObject
{
    Q_OBJECT

    ListState state(qint64 dropped)
    {
        ListState s;
        FlexGrid &grid = m_fx.grid();
        for (int r = 1; r < grid.Rows(); ++r) {
            QStringList row;
            for (int c = 1; c < grid.Cols(); ++c)
                row << grid.TextMatrix(r, c);
            s.rows << row;
        }
        s.numbers = m_fx.numbers();
        s.selection = QRect(QPoint(grid.Col(), grid.Row()), QPoint(grid.ColSel(), grid.RowSel()));
        s.dropped = dropped;
        s.steps = m_fx.form().history->stepCount();
        return s;
    }

    // The list as `contacts` (a filter showing `shown` when given), pasted
    // into at `at` (col, row); the state after, after undo and after redo.
    std::vector<ListState> run(const Contacts &contacts, const QList<int> &shown, const QString &text, QPoint at,
                               BlockPaste::Way way, qsizetype pieceUnits)
    {
        m_fx.setContacts(contacts);
        m_fx.form().history->reset();
        FlexGrid &grid = m_fx.grid();
        if (!shown.isEmpty())
            grid.setShownRows(std::vector<int>(shown.begin(), shown.end()));
        // A list without contacts has no row 1: the cursor waits on the header.
        grid.setRow(qMin(at.y(), grid.Rows() - 1));
        grid.setCol(at.x());
        const BlockPaste::Result result = BlockPaste::paste(*m_fx.form().contacts, *m_fx.form().history, text,
                                                            at.y(), at.x(), way, pieceUnits);
        std::vector<ListState> states{state(result.dropped)};
        m_fx.form().history->undo();
        states.push_back(state(result.dropped));
        m_fx.form().history->redo();
        states.push_back(state(result.dropped));
        if (!shown.isEmpty())
            grid.showAllRows();
        return states;
    }

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void wholeAsRowByRow_data()
    {
        QTest::addColumn<Contacts>("contacts");
        QTest::addColumn<QList<int>>("shown"); // a filter's shown rows; empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at"); // col, row
        const Contacts three = {{QStringLiteral("张三"), QStringLiteral("a\tb"), QStringLiteral("x")},
                                {QStringLiteral("李四"), QStringLiteral("说\"好\""), QStringLiteral("y")},
                                {QStringLiteral("王五"), QStringLiteral("街道\r\n1号"), QStringLiteral("z")}};
        QStringList wide;
        for (int c = 0; c < 21; ++c)
            wide << QStringLiteral("w%1").arg(c + 1);
        QStringList tooWide;
        for (int c = 0; c < 25; ++c)
            tooWide << QStringLiteral("f%1").arg(c + 1);
        QTest::newRow("CR LF rows") << three << QList<int>{} << QStringLiteral("p\tq\r\nr\ts\r\n") << QPoint(1, 1);
        QTest::newRow("LF rows, no break at the end")
            << three << QList<int>{} << QStringLiteral("p\tq\nr\ts") << QPoint(2, 2);
        QTest::newRow("CR rows") << three << QList<int>{} << QStringLiteral("p\rq\rr") << QPoint(3, 1);
        QTest::newRow("empty rows between")
            << three << QList<int>{} << QStringLiteral("p\r\n\r\n\nq\r\n") << QPoint(1, 1);
        QTest::newRow("quoted cells with breaks and quotes")
            << three << QList<int>{}
            << QStringLiteral("\"多\r\n行\"\t\"有\"\"引号\"\"\"\r\n\"x\ny\"z\tw\r\n\"\"\t\"\r\"\r\n") << QPoint(1, 1);
        QTest::newRow("a quote never closed")
            << three << QList<int>{} << QStringLiteral("\"open\tb\r\nc\td\r\ne\"\"") << QPoint(1, 1);
        QTest::newRow("quotes inside fields") << three << QList<int>{} << QStringLiteral("a\"b\tc\r\nd\"\r\n\"e\"f\"\r\ng")
                                              << QPoint(1, 2);
        QTest::newRow("fewer columns than 21, from column 2")
            << three << QList<int>{} << QStringLiteral("p\r\nq\r\nr") << QPoint(2, 1);
        QTest::newRow("all 21 columns") << three << QList<int>{}
                                        << (wide.join(u'\t') + QStringLiteral("\r\n") + wide.join(u'\t'))
                                        << QPoint(1, 2);
        QTest::newRow("more columns than 21")
            << three << QList<int>{} << (tooWide.join(u'\t') + QStringLiteral("\r\n") + tooWide.join(u'\t'))
            << QPoint(1, 1);
        QTest::newRow("more columns than fit from column 20")
            << three << QList<int>{} << QStringLiteral("1\t2\t3\r\n4\t5\t6") << QPoint(20, 2);
        QTest::newRow("trailing empty cells empty their targets")
            << three << QList<int>{} << QStringLiteral("a\t\t\r\nb\t\t\r\n") << QPoint(1, 1);
        QTest::newRow("a copied column ending in an empty cell")
            << three << QList<int>{} << QStringLiteral("x\r\ny\r\n\r\n") << QPoint(3, 1);
        QTest::newRow("a paste that adds rows")
            << three << QList<int>{} << QStringLiteral("1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n9") << QPoint(2, 2);
        QTest::newRow("into an empty list")
            << Contacts{} << QList<int>{} << QStringLiteral("a\tb\r\nc\td\r\n") << QPoint(1, 1);
        QTest::newRow("the same cells again: no step")
            << three << QList<int>{} << QStringLiteral("张三\r\n李四\r\n王五") << QPoint(1, 1);
        QTest::newRow("under a filter: hidden rows passed over")
            << three << QList<int>{1, 3} << QStringLiteral("p\r\nq\r\nr\r\ns") << QPoint(1, 1);
    }

    void wholeAsRowByRow()
    {
        QFETCH(Contacts, contacts);
        QFETCH(QList<int>, shown);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        const std::vector<ListState> expected = run(contacts, shown, text, at, BlockPaste::Way::RowByRow, 0);
        QCOMPARE(expected[1].rows.size(), contacts.size()); // undo took the paste back
        // Pieces of one unit, a few and the whole text: cuts at every row
        // break, inside quoted fields and between a CR and its LF.
        for (const qsizetype pieceUnits : {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(0)}) {
            const std::vector<ListState> whole = run(contacts, shown, text, at, BlockPaste::Way::Whole, pieceUnits);
            for (size_t i = 0; i < expected.size(); ++i) {
                QVERIFY2(whole[i] == expected[i],
                         qPrintable(QStringLiteral("pieces of %1, %2:\n  %3\ninstead of\n  %4")
                                        .arg(pieceUnits)
                                        .arg(QStringList{"after", "undone", "redone"}[int(i)],
                                             describe(whole[i]), describe(expected[i]))));
            }
        }
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_BlockPaste)
#include "tst_blockpaste.moc"
