#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridPainter.h"
#include "platform/grid/GridViewLayout.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

constexpr int twipsPerPixel = 15;
constexpr int colPixels = 80;

} // namespace

// The whole text of a clipped cell in a tooltip, and a column fitted to its
// text by a double-click on its header border.
class tst_FlexGridHints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_window.resize(700, 400);
        m_grid = new FlexGrid(&m_window, TwipScale{twipsPerPixel, twipsPerPixel});
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void init()
    {
        // Five columns of 80 pixels in a view about 3.5 columns wide, 200 rows.
        m_grid->Move(0, 0, 300 * twipsPerPixel, 300 * twipsPerPixel);
        m_grid->setRows(201);
        m_grid->setCols(6);
        m_grid->setAllowUserResizing(1);
        m_grid->setColWidth(0, 20 * twipsPerPixel);
        for (int c = 1; c < 6; ++c)
            m_grid->setColWidth(c, colPixels * twipsPerPixel);
        for (int r = 0; r < 201; ++r) {
            for (int c = 0; c < 6; ++c)
                m_grid->setTextMatrix(r, c, QString());
        }
        m_grid->setTopRow(1);
        m_grid->setLeftCol(1);
        m_grid->setRow(1);
        m_grid->setCol(1);
        QToolTip::hideText();
    }

    void clippedText_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("clipped");

        QTest::newRow("short text") << 1 << "张伟" << false;
        QTest::newRow("empty cell") << 1 << "" << false;
        QTest::newRow("too wide for the cell") << 1 << "北京市海淀区中关村大街1号，3层" << true;
        QTest::newRow("Latin too wide") << 2 << "zhang.wei.long.name@example.cn" << true;
        QTest::newRow("a second line") << 2 << "a\nb" << true;
        QTest::newRow("CR between lines") << 2 << "a\rb" << true;
        QTest::newRow("cut off by the view's edge") << 4 << "1380013800" << true;
        QTest::newRow("fits before the view's edge") << 4 << "1" << false;
    }

    void clippedText()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(bool, clipped);
        m_grid->setTextMatrix(2, col, text);
        const QPoint pos = cellRect(2, col).topLeft() + QPoint(4, 4);
        QCOMPARE(m_grid->clippedTextAt(pos), clipped ? text : QString());
    }

    void toolTipShowsTheWholeText()
    {
        const QString address = QStringLiteral("北京市海淀区中关村大街1号，3层");
        m_grid->setTextMatrix(3, 1, address);
        m_grid->setTextMatrix(3, 2, QStringLiteral("短"));
        QWidget *viewport = m_grid->viewport();

        const QPoint clipped = cellRect(3, 1).center();
        QHelpEvent onClipped(QEvent::ToolTip, clipped, viewport->mapToGlobal(clipped));
        QCoreApplication::sendEvent(viewport, &onClipped);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(address), qPrintable(QToolTip::text()));

        // Text that looks like markup shows as it is written.
        m_grid->setTextMatrix(4, 1, QStringLiteral("<b>粗体</b> 不是格式，只是文字"));
        const QPoint markup = cellRect(4, 1).center();
        QHelpEvent onMarkup(QEvent::ToolTip, markup, viewport->mapToGlobal(markup));
        QCoreApplication::sendEvent(viewport, &onMarkup);
        QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;粗体&lt;/b&gt;")));

        const QPoint fitting = cellRect(3, 2).center();
        QHelpEvent onFitting(QEvent::ToolTip, fitting, viewport->mapToGlobal(fitting));
        QCoreApplication::sendEvent(viewport, &onFitting);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void borderDoubleClickFitsTheColumn_data()
    {
        QTest::addColumn<QStringList>("texts"); // column 2, rows 0, 1, 2, ...
        QTest::addColumn<int>("widest");        // index into texts; -1: width unchanged

        QTest::newRow("widens to the widest cell") << QStringList{"电话", "1", "北京市海淀区中关村大街1号", "22"} << 2;
        QTest::newRow("narrows to short texts") << QStringList{"", "1", "22", "333"} << 3;
        QTest::newRow("the header counts") << QStringList{"很长很长的一个列标题", "1"} << 0;
        QTest::newRow("only the first line counts") << QStringList{"", "ab\n很长很长很长很长很长很长的第二行"} << 1;
        QTest::newRow("no text keeps the width") << QStringList{} << -1;
    }

    void borderDoubleClickFitsTheColumn()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, widest);
        for (int r = 0; r < texts.size(); ++r)
            m_grid->setTextMatrix(r, 2, texts[r]);
        // Far below the view: not looked at.
        m_grid->setTextMatrix(190, 2, QStringLiteral("一段在视图以外、非常非常长的文字"));
        QSignalSpy dblClicks(m_grid, &FlexGrid::DblClick);

        const QRect header = cellRect(0, 2);
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(header.right(), header.center().y()));

        if (widest < 0) {
            QCOMPARE(m_grid->ColWidth(2), colPixels * twipsPerPixel);
        } else {
            const int pixels = GridPainter::fittingWidth(m_grid->fontMetrics(), texts[widest]);
            QCOMPARE(m_grid->ColWidth(2), pixels * twipsPerPixel);
            // Each text in view now shows whole on its first line, and the
            // widest would not with a pixel less.
            for (int r = 0; r < texts.size(); ++r) {
                const QString firstLine = texts[r].section(QLatin1Char('\n'), 0, 0);
                QVERIFY(GridPainter::showsWhole(m_grid->fontMetrics(), firstLine, pixels));
            }
            QVERIFY(!GridPainter::showsWhole(m_grid->fontMetrics(), texts[widest].section(QLatin1Char('\n'), 0, 0),
                                             pixels - 1));
        }
        // Not a double-click on a cell: no event, the cursor stays.
        QCOMPARE(dblClicks.size(), 0);
        QCOMPARE(m_grid->Row(), 1);
        QCOMPARE(m_grid->Col(), 1);
    }

    void fittedColumnIsNoWiderThanTheView()
    {
        m_grid->setTextMatrix(1, 2, QString(2000, QLatin1Char('w')));
        const QRect header = cellRect(0, 2);
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(header.right(), header.center().y()));
        QCOMPARE(m_grid->ColWidth(2), m_grid->viewport()->width() * twipsPerPixel);
    }

    void noFittingWithoutColumnResizing()
    {
        m_grid->setAllowUserResizing(0);
        m_grid->setTextMatrix(1, 2, QStringLiteral("北京市海淀区中关村大街1号"));
        const QRect header = cellRect(0, 2);
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(header.right(), header.center().y()));
        QCOMPARE(m_grid->ColWidth(2), colPixels * twipsPerPixel);
    }

private:
    QRect cellRect(int row, int col) const
    {
        const GridViewLayout layout(*m_grid, m_grid->twipScale(), m_grid->viewport()->size());
        return layout.cellRect(row, col).value_or(QRect());
    }

    QWidget m_window;
    FlexGrid *m_grid = nullptr;
};

QTEST_MAIN(tst_FlexGridHints)
#include "tst_flexgrid_hints.moc"
