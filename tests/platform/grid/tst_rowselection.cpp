#include <QClipboard>
#include <QGuiApplication>
#include "MainWindowFixture.h"

#include "platform/grid/FlexGrid.h"

#include <QTest>

namespace {

// The selected block as "Row,Col-RowSel,ColSel".
QString block(const FlexGrid &grid)
{
    return QStringLiteral("%1,%2-%3,%4").arg(grid.Row()).arg(grid.Col()).arg(grid.RowSel()).arg(grid.ColSel());
}

} // namespace

// Whole rows by their numbers: a click selects the row, Shift+click and a
// drag over the numbers extend it by rows; Ctrl+A selects every contact cell.
class tst_RowSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }

    void init()
    {
        QList<QStringList> rows;
        for (int i = 1; i <= 12; ++i)
            rows << QStringList{QStringLiteral("联系人%1").arg(i), QString::number(i)};
        m_fx.setContacts(rows);
        m_fx.grid().setRow(2);
        m_fx.grid().setCol(3);
        m_fx.grid().SetFocus();
    }

    void byNumbers_data()
    {
        QTest::addColumn<QList<int>>("clicks");   // rows whose number is clicked, in order
        QTest::addColumn<QList<bool>>("shifted"); // Shift held for that click
        QTest::addColumn<QString>("expected");

        QTest::newRow("a click selects its row") << QList<int>{5} << QList<bool>{false} << "5,1-5,21";
        QTest::newRow("Shift+click extends down") << QList<int>{4, 7} << QList<bool>{false, true} << "4,1-7,21";
        QTest::newRow("Shift+click extends up") << QList<int>{6, 3} << QList<bool>{false, true} << "6,1-3,21";
        QTest::newRow("Shift+click from a cell") << QList<int>{8} << QList<bool>{true} << "2,1-8,21";
        QTest::newRow("a second click starts again") << QList<int>{4, 9} << QList<bool>{false, false} << "9,1-9,21";
    }

    void byNumbers()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<bool>, shifted);
        QFETCH(QString, expected);
        FlexGrid &grid = m_fx.grid();
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            const QPoint at = grid.cellRect(clicks[i], 0)->center();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, shifted[i] ? Qt::ShiftModifier : Qt::NoModifier, at);
        }
        QCOMPARE(block(grid), expected);
        // The position display follows the current cell.
        QVERIFY2(m_fx.statusText().startsWith(QStringLiteral("行%1/12").arg(grid.Row())), qPrintable(m_fx.statusText()));
    }

    void dragOverNumbers()
    {
        FlexGrid &grid = m_fx.grid();
        QWidget *viewport = grid.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, grid.cellRect(3, 0)->center());
        QTest::mouseMove(viewport, grid.cellRect(5, 0)->center());
        QTest::mouseMove(viewport, grid.cellRect(6, 4)->center()); // off the numbers: still whole rows
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid.cellRect(6, 4)->center());
        QCOMPARE(block(grid), QStringLiteral("3,1-6,21"));
    }

    void ctrlASelectsEveryContactCell()
    {
        FlexGrid &grid = m_fx.grid();
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(block(grid), QStringLiteral("1,1-12,21"));
        QVERIFY(grid.TextMatrix(1, 1) == QStringLiteral("联系人1")); // nothing typed into a cell
    }

    // Copy takes what the row selection holds: every column of those rows.
    void copyOfSelectedRows()
    {
        FlexGrid &grid = m_fx.grid();
        grid.selectWholeRows(2, false);
        grid.selectWholeRows(3, true);
        m_fx.form().mnCopy->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0).split(u'\t').size(), 21);
        QCOMPARE(lines.value(0).section(u'\t', 0, 1), QStringLiteral("联系人2\t2"));
        QCOMPARE(lines.value(1).section(u'\t', 0, 1), QStringLiteral("联系人3\t3"));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_RowSelection)
#include "tst_rowselection.moc"
