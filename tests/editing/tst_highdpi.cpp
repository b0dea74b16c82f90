#include "MainWindowFixture.h"

#include "about/frmAbout.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QLabel>
#include <QTest>

// Runs once per scale factor, each in a process of its own (CTest sets
// QT_SCALE_FACTOR to 1, 1.5 and 2): the window keeps its layout in logical
// pixels, draws at the screen's density, and the cell editor covers exactly
// the pixels of its cell.
class tst_HighDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void runsAtTheScaleAsked();
    void editorSitsOnItsCell_data();
    void editorSitsOnItsCell();
    void layoutKeepsItsProportions();
    void drawnAtTheScreensDensity();

private:
    qreal m_scale = 1;
    MainWindowFixture m_window;
};

namespace {

// A rectangle of logical pixels in the device pixels it covers.
QRect devicePixels(const QRect &logical, qreal dpr)
{
    return QRectF(logical.x() * dpr, logical.y() * dpr, logical.width() * dpr, logical.height() * dpr).toAlignedRect();
}

} // namespace

void tst_HighDpi::initTestCase()
{
    m_scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    m_window.start();
}

void tst_HighDpi::init()
{
    QList<QStringList> rows;
    for (int r = 1; r <= 40; ++r)
        rows << QStringList{QStringLiteral("姓%1").arg(r), QStringLiteral("Name %1").arg(r), QStringLiteral("职位")};
    m_window.setContacts(rows);
}

void tst_HighDpi::runsAtTheScaleAsked()
{
    QCOMPARE(m_window.form().devicePixelRatioF(), m_scale);
    QCOMPARE(m_window.grid().viewport()->devicePixelRatioF(), m_scale);
}

// Cells across the row, narrow and wide columns, before and after scrolling:
// the editor stands on the cell's first pixel and is two pixels narrower
// and lower than it, on the screen's own pixels.
void tst_HighDpi::editorSitsOnItsCell_data()
{
    QTest::addColumn<double>("gridWidth"); // twips; 0 keeps the window's width
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("first cell") << 0.0 << 1 << 1 << 1 << 1;
    QTest::newRow("手机") << 0.0 << 1 << 1 << 2 << 7;
    QTest::newRow("E-mail, after odd widths") << 0.0 << 1 << 1 << 3 << 9;
    QTest::newRow("私, the narrowest") << 0.0 << 1 << 1 << 5 << 20;
    QTest::newRow("last column") << 0.0 << 1 << 1 << 4 << 21;
    QTest::newRow("scrolled down") << 0.0 << 11 << 1 << 14 << 4;
    QTest::newRow("scrolled right") << 6000.0 << 1 << 6 << 2 << 8;
    QTest::newRow("scrolled both") << 6000.0 << 21 << 8 << 23 << 9;
}

void tst_HighDpi::editorSitsOnItsCell()
{
    QFETCH(double, gridWidth);
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(int, row);
    QFETCH(int, col);
    m_window.start();
    init();
    FlexGrid &grid = m_window.grid();
    TextBox &editor = m_window.editor();
    if (gridWidth > 0)
        grid.setWidth(gridWidth);
    grid.setTopRow(topRow);
    grid.setLeftCol(leftCol);
    grid.setRow(row);
    grid.setCol(col);
    QCOMPARE(grid.TopRow(), topRow);
    QCOMPARE(grid.LeftCol(), leftCol);
    m_window.form().ShowTextBox();
    QVERIFY(editor.isVisible());

    const std::optional<QRect> cellInViewport = grid.cellRect(row, col);
    QVERIFY(cellInViewport);
    QWidget *window = &m_window.form();
    const QRect cell(grid.viewport()->mapTo(window, cellInViewport->topLeft()), cellInViewport->size());
    const QRect edit(editor.mapTo(window, QPoint(0, 0)), editor.size());
    const QRect expected(cell.x(), cell.y(), cell.width() - 2, cell.height() - 2);
    const qreal dpr = window->devicePixelRatioF();
    QCOMPARE(devicePixels(edit, dpr), devicePixels(expected, dpr));
    editor.hide();
}

// Logical sizes do not depend on the scale: the window, the grid, a column
// and the buttons measure what they measure at 100 %.
void tst_HighDpi::layoutKeepsItsProportions()
{
    m_window.start();
    const frmMain &form = m_window.form();
    const FlexGrid &grid = m_window.grid();
    QCOMPARE(grid.geometry(), QRect(4, 4, 1786, 382));
    QCOMPARE(grid.cellRect(1, 7), QRect(473, 16, 85, 20));
    QCOMPARE(form.clientArea()->size(), QSize(1794, 436));
    QCOMPARE(m_window.editor().font().pointSize(), 9);
}

void tst_HighDpi::drawnAtTheScreensDensity()
{
    FlexGrid &grid = m_window.grid();
    const QPixmap shot = grid.grab();
    QCOMPARE(shot.devicePixelRatio(), m_scale);
    QCOMPARE(shot.size(), (QSizeF(grid.size()) * m_scale).toSize());

    // Icons come from pictures at least as large as what is shown, never
    // from a small one blown up.
    const QIcon icon = m_window.form().windowIcon();
    const QPixmap big = icon.pixmap(QSize(32, 32), m_scale);
    QCOMPARE(big.size(), (QSizeF(32, 32) * m_scale).toSize());
    frmAbout about(m_window.runtime());
    const QPixmap picture = about.picIcon->pixmap();
    QCOMPARE(picture.devicePixelRatio(), m_scale);
    QCOMPARE(picture.size(), (QSizeF(32, 32) * m_scale).toSize());
}

QTEST_MAIN(tst_HighDpi)
#include "tst_highdpi.moc"
