#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridPainter.h"
#include "platform/grid/GridViewLayout.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

constexpr int fixedColPixels = 32;
constexpr int colPixels = 80;
constexpr int dataRows = 50;
constexpr int dataCols = 5;

QString logLine(const char *what, int a, int b)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(a).arg(b);
}

// QTest presses Shift, Ctrl and Alt before a key it sends with modifiers; the
// grid reports those keys too. Leaves out their KeyDowns.
QStringList withoutModifierKeys(QStringList log)
{
    log.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("KeyDown 16 ")) || line.startsWith(QLatin1String("KeyDown 17 "))
            || line.startsWith(QLatin1String("KeyDown 18 "));
    });
    return log;
}

} // namespace

class TestFlexGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fontShowsChinese();

    void keyNavigation_data();
    void keyNavigation();
    void shiftArrowsExtendTheBlock();
    void pageKeysMoveByTheVisiblePage();
    void keyEvents_data();
    void keyEvents();
    void postedArrowKeyNavigates();
    void gridDeletedByKeyDownHandler();

    void inputMethodCommit_data();
    void inputMethodCommit();
    void inputMethodQueryPointsAtCurrentCell();

    void mouseClick_data();
    void mouseClick();
    void dragSelectsBlockFromPressedCell();
    void dragPastTheEdgeScrolls();
    void doubleClick_data();
    void doubleClick();
    void borderDrag_data();
    void borderDrag();

    void gridCellRect_data();
    void gridCellRect();

    void wheelScrollsThreeRows();
    void scrollBarIsTopRow_data();
    void scrollBarIsTopRow();

    void paintedColours_data();
    void paintedColours();
    void focusRectangleOnlyWithFocus();
    void textStaysInsideItsCell();
    void shownText_data();
    void shownText();
    void millionRowsPaintOnlyWhatIsInView();

private:
    QRect cellRect(int row, int col) const;
    QPoint cellCentre(int row, int col) const { return cellRect(row, col).center(); }
    QImage paintedViewport() const { return m_grid->viewport()->grab().toImage(); }
    QColor selectedColour() const { return GridColours::fromPalette(m_grid->palette()).selected; }

    QWidget m_window;
    FlexGrid *m_grid = nullptr;
    QLineEdit *m_editor = nullptr;
    QStringList m_log;
    std::function<void(int &)> m_onKeyPress;
    QList<QMetaObject::Connection> m_connections;
};

// Where a cell in view lies in the viewport, from the model's sizes alone.
QRect TestFlexGrid::cellRect(int row, int col) const
{
    const FlexGrid &g = *m_grid;
    const TwipScale s = g.twipScale();
    int y = 0;
    for (int r = 0; r < row; ++r) {
        if (r >= g.FixedRows() && r < g.TopRow())
            continue;
        y += s.toPixelsY(g.RowHeight(r));
    }
    int x = 0;
    for (int c = 0; c < col; ++c) {
        if (c >= g.FixedCols() && c < g.LeftCol())
            continue;
        x += s.toPixelsX(g.ColWidth(c));
    }
    return QRect(x, y, s.toPixelsX(g.ColWidth(col)), s.toPixelsY(g.RowHeight(row)));
}

void TestFlexGrid::initTestCase()
{
    m_window.resize(800, 500);
    m_grid = new FlexGrid(&m_window, TwipScale{15, 15});
    m_grid->Move(0, 0, 600 * 15, 400 * 15);
    m_editor = new QLineEdit(&m_window);
    m_editor->setGeometry(620, 10, 150, 24);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
}

void TestFlexGrid::init()
{
    m_grid->Move(0, 0, 600 * 15, 400 * 15);
    m_grid->setRows(dataRows + 1);
    m_grid->setCols(dataCols + 1);
    m_grid->setColWidth(0, fixedColPixels * 15);
    for (int c = 1; c <= dataCols; ++c)
        m_grid->setColWidth(c, colPixels * 15);
    for (int r = 0; r <= dataRows; ++r)
        m_grid->setRowHeight(r, -1);
    for (int r = 0; r <= dataRows; ++r) {
        for (int c = 0; c <= dataCols; ++c)
            m_grid->setTextMatrix(r, c, QString());
    }
    m_grid->setHighLight(1);
    m_grid->setAllowUserResizing(3);
    m_grid->setTopRow(1);
    m_grid->setLeftCol(1);
    m_grid->setRow(1);
    m_grid->setCol(1);
    m_editor->clear();
    m_grid->SetFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_grid);

    m_log.clear();
    m_onKeyPress = nullptr;
    m_connections = {
        connect(m_grid, &FlexGrid::RowColChange, this,
                [this] { m_log << logLine("RowColChange", m_grid->Row(), m_grid->Col()); }),
        connect(m_grid, &FlexGrid::KeyDown, this,
                [this](int keyCode, int shift) { m_log << logLine("KeyDown", keyCode, shift); }),
        connect(m_grid, &FlexGrid::KeyPress, this,
                [this](int &keyAscii) {
                    m_log << QStringLiteral("KeyPress %1").arg(keyAscii);
                    if (m_onKeyPress)
                        m_onKeyPress(keyAscii);
                }),
        connect(m_grid, &FlexGrid::DblClick, this,
                [this] { m_log << logLine("DblClick", m_grid->Row(), m_grid->Col()); }),
    };
}

void TestFlexGrid::cleanup()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_grid)
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
}

void TestFlexGrid::fontShowsChinese()
{
    const QFont font = m_grid->font();
    QCOMPARE(font.pointSize(), 9);
    QVERIFY(!m_grid->FontBold());
    QVERIFY2(QFontMetrics(font).inFont(QChar(0x59D3)), qPrintable(QFontInfo(font).family()));
    QVERIFY(m_grid->defaultRowHeight() >= 18 * 15);
    QVERIFY(m_grid->defaultRowHeight() >= (QFontMetrics(font).height() + 2) * 15);

    m_grid->setFontBold(true);
    QVERIFY(m_grid->FontBold());
    QVERIFY(m_grid->font().bold());
    m_grid->setFontBold(false);
    QVERIFY(!m_grid->font().bold());
}

void TestFlexGrid::keyNavigation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("start"); // (col, row)
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<int>("rowColChanges");

    const Qt::KeyboardModifiers none;
    const int last = dataRows;
    QTest::newRow("Down (1,1)") << int(Qt::Key_Down) << none << QPoint(1, 1) << QPoint(1, 2) << 1;
    QTest::newRow("Up in the first row stays out of the header") << int(Qt::Key_Up) << none << QPoint(3, 1)
                                                                 << QPoint(3, 1) << 0;
    QTest::newRow("Up (2,last)") << int(Qt::Key_Up) << none << QPoint(2, last) << QPoint(2, last - 1) << 1;
    QTest::newRow("Down in the last row adds none") << int(Qt::Key_Down) << none << QPoint(2, last)
                                                    << QPoint(2, last) << 0;
    QTest::newRow("Left in column 1 stays out of column 0") << int(Qt::Key_Left) << none << QPoint(1, 4)
                                                            << QPoint(1, 4) << 0;
    QTest::newRow("Right (1,4)") << int(Qt::Key_Right) << none << QPoint(1, 4) << QPoint(2, 4) << 1;
    QTest::newRow("Right in the last column does not wrap") << int(Qt::Key_Right) << none
                                                            << QPoint(dataCols, 4) << QPoint(dataCols, 4) << 0;
    QTest::newRow("Left (last,4)") << int(Qt::Key_Left) << none << QPoint(dataCols, 4)
                                   << QPoint(dataCols - 1, 4) << 1;
    QTest::newRow("Home (4,7)") << int(Qt::Key_Home) << none << QPoint(4, 7) << QPoint(1, 7) << 1;
    QTest::newRow("Home in column 1") << int(Qt::Key_Home) << none << QPoint(1, 7) << QPoint(1, 7) << 0;
    QTest::newRow("End (2,7)") << int(Qt::Key_End) << none << QPoint(2, 7) << QPoint(dataCols, 7) << 1;
    QTest::newRow("Ctrl+Home moves both ways at once")
        << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(4, 30) << QPoint(1, 1) << 1;
    QTest::newRow("Ctrl+End moves both ways at once")
        << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(2, 3)
        << QPoint(dataCols, last) << 1;
    QTest::newRow("PageUp in the first row") << int(Qt::Key_PageUp) << none << QPoint(2, 1) << QPoint(2, 1) << 0;
    QTest::newRow("PageDown in the last row") << int(Qt::Key_PageDown) << none << QPoint(2, last)
                                              << QPoint(2, last) << 0;
}

void TestFlexGrid::keyNavigation()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, start);
    QFETCH(QPoint, expected);
    QFETCH(int, rowColChanges);

    m_grid->setRow(start.y());
    m_grid->setCol(start.x());
    m_grid->scrollCurrentCellIntoView();
    m_grid->setRowSel(start.y() == 1 ? 2 : 1); // a block the move must collapse
    m_log.clear();

    QTest::keyClick(m_grid, Qt::Key(key), modifiers);

    QCOMPARE(QPoint(m_grid->Col(), m_grid->Row()), expected);
    QCOMPARE(m_log.count(QStringLiteral("RowColChange %1 %2").arg(expected.y()).arg(expected.x())), rowColChanges);
    QCOMPARE(m_log.filter(QStringLiteral("RowColChange")).size(), rowColChanges);
    QVERIFY(m_log.filter(QStringLiteral("KeyPress")).isEmpty());
    if (rowColChanges > 0) {
        QCOMPARE(m_grid->RowSel(), m_grid->Row());
        QCOMPARE(m_grid->ColSel(), m_grid->Col());
        // The new current cell is in view.
        QVERIFY(m_grid->TopRow() <= m_grid->Row());
        QVERIFY(cellRect(m_grid->Row(), m_grid->Col()).bottom() < m_grid->viewport()->height());
        QVERIFY(cellRect(m_grid->Row(), m_grid->Col()).right() < m_grid->viewport()->width());
    } else {
        // A key that cannot move leaves the block as it was.
        QCOMPARE(m_grid->RowSel(), start.y() == 1 ? 2 : 1);
    }
}

void TestFlexGrid::shiftArrowsExtendTheBlock()
{
    m_grid->setRow(3);
    m_grid->setCol(2);
    m_log.clear();

    QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(withoutModifierKeys(m_log), QStringList({logLine("KeyDown", 40, 1), logLine("RowColChange", 4, 2),
                                 logLine("KeyDown", 39, 1), logLine("RowColChange", 4, 3)}));
    QCOMPARE(m_grid->RowSel(), 3);
    QCOMPARE(m_grid->ColSel(), 2);

    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->Row(), 5);
    QCOMPARE(m_grid->RowSel(), 5);
    QCOMPARE(m_grid->ColSel(), 3);
}

void TestFlexGrid::pageKeysMoveByTheVisiblePage()
{
    const int rowPixels = m_grid->twipScale().toPixelsY(m_grid->defaultRowHeight());
    const int fullRows = (m_grid->viewport()->height() - rowPixels) / rowPixels;
    QVERIFY(fullRows > 2);

    QTest::keyClick(m_grid, Qt::Key_PageDown);
    QCOMPARE(m_grid->Row(), 1 + fullRows);
    QVERIFY(cellRect(m_grid->Row(), 1).bottom() < m_grid->viewport()->height());
    QVERIFY(m_grid->TopRow() > 1);

    QTest::keyClick(m_grid, Qt::Key_PageUp);
    QCOMPARE(m_grid->Row(), 1);
    QCOMPARE(m_grid->TopRow(), 1);
}

void TestFlexGrid::keyEvents_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text"); // as the keyboard reports it
    QTest::addColumn<QStringList>("expectedLog");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << QStringList{logLine("KeyDown", 9, 0), "KeyPress 9"};
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << "\t"
                               << QStringList{logLine("KeyDown", 9, 1), "KeyPress 9"};
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << (shift | Qt::ControlModifier) << "\t"
                                    << QStringList{logLine("KeyDown", 9, 3), "KeyPress 9"};
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r"
                           << QStringList{logLine("KeyDown", 13, 0), "KeyPress 13"};
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r"
                                  << QStringList{logLine("KeyDown", 13, 0), "KeyPress 13"};
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b"
                         << QStringList{logLine("KeyDown", 27, 0), "KeyPress 27"};
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b"
                               << QStringList{logLine("KeyDown", 8, 0), "KeyPress 8"};
    QTest::newRow("a") << int(Qt::Key_A) << none << "a" << QStringList{logLine("KeyDown", 65, 0), "KeyPress 97"};
    QTest::newRow("Shift+A") << int(Qt::Key_A) << shift << "A"
                             << QStringList{logLine("KeyDown", 65, 1), "KeyPress 65"};
    QTest::newRow("7") << int(Qt::Key_7) << none << "7" << QStringList{logLine("KeyDown", 55, 0), "KeyPress 55"};
    // The platform's event for the Shift key itself leaves Shift out, as the
    // key was not yet down; QKeyEvent reports it in.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << none << "" << QStringList{logLine("KeyDown", 16, 1)};
    QTest::newRow("Alt+F types nothing") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier) << "f"
                                         << QStringList{logLine("KeyDown", 70, 4)};
    QTest::newRow("F2") << int(Qt::Key_F2) << none << "" << QStringList{logLine("KeyDown", 113, 0)};
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << QStringList{logLine("KeyDown", 46, 0)};
    QTest::newRow("Down") << int(Qt::Key_Down) << none << ""
                          << QStringList{logLine("KeyDown", 40, 0), logLine("RowColChange", 2, 1)};
}

void TestFlexGrid::keyEvents()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, expectedLog);

    // One key event as the keyboard delivers it; QTest would add presses of
    // the modifier keys.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(m_grid, &press);
    QCOMPARE(m_log, expectedLog);
    QCOMPARE(QApplication::focusWidget(), m_grid);
}

void TestFlexGrid::postedArrowKeyNavigates()
{
    m_grid->setRow(5);
    m_grid->setCol(3);
    m_log.clear();
    // As the runtime queues keystrokes: plain key events without text, to the
    // focus widget, run when pending events are processed.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left}) {
        QCoreApplication::postEvent(QApplication::focusWidget(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
    QCOMPARE(m_grid->Row(), 5);
    QCoreApplication::processEvents();
    QCOMPARE(m_log, QStringList({logLine("KeyDown", 38, 0), logLine("RowColChange", 4, 3), logLine("KeyDown", 37, 0),
                                 logLine("RowColChange", 4, 2)}));
}

void TestFlexGrid::gridDeletedByKeyDownHandler()
{
    QWidget window;
    QPointer<FlexGrid> grid = new FlexGrid(&window, TwipScale{15, 15});
    grid->setRows(10);
    grid->setCols(4);
    connect(grid.data(), &FlexGrid::KeyDown, grid.data(), [&grid] { delete grid.data(); });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.data(), &down);
    QVERIFY(grid.isNull());
}

void TestFlexGrid::inputMethodCommit_data()
{
    QTest::addColumn<bool>("handlerOpensEditor");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QString>("expectedEditorText");

    const QString first = QString::number(0x5F20);  // 张
    const QString second = QString::number(0x4E09); // 三
    QTest::newRow("editor takes the focus at the first character")
        << true << QStringList{logLine("KeyDown", 229, 0), "KeyPress " + first} << QStringLiteral("张三");
    QTest::newRow("focus stays on the grid")
        << false << QStringList{logLine("KeyDown", 229, 0), "KeyPress " + first, logLine("KeyDown", 229, 0),
                                "KeyPress " + second}
        << QString();
}

void TestFlexGrid::inputMethodCommit()
{
    QFETCH(bool, handlerOpensEditor);
    QFETCH(QStringList, expectedLog);
    QFETCH(QString, expectedEditorText);

    if (handlerOpensEditor) {
        m_onKeyPress = [this](int &keyAscii) {
            m_editor->setText(QString::fromUcs4(reinterpret_cast<const char32_t *>(&keyAscii), 1));
            m_editor->setFocus(Qt::OtherFocusReason);
            keyAscii = 0;
        };
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("张三"));
    QCoreApplication::sendEvent(m_grid, &commit);

    QCOMPARE(m_log, expectedLog);
    QCOMPARE(m_editor->text(), expectedEditorText);
}

void TestFlexGrid::inputMethodQueryPointsAtCurrentCell()
{
    QVERIFY(m_grid->testAttribute(Qt::WA_InputMethodEnabled));
    m_grid->setRow(3);
    m_grid->setCol(2);
    // As an input method asks the focus widget.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
    QCoreApplication::sendEvent(m_grid, &query);
    QVERIFY(query.value(Qt::ImEnabled).toBool());
    const QRect expected = cellRect(3, 2).translated(m_grid->viewport()->pos());
    QCOMPARE(query.value(Qt::ImCursorRectangle).toRect(), expected);
}

void TestFlexGrid::mouseClick_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<QPoint>("clicked"); // (col, row); col -1 = grey beyond the last column
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("data cell") << 1 << QPoint(3, 4) << QPoint(3, 4);
    QTest::newRow("data cell after scrolling") << 20 << QPoint(2, 25) << QPoint(2, 25);
    QTest::newRow("header cell leaves the cursor") << 1 << QPoint(3, 0) << QPoint(1, 1);
    QTest::newRow("grey beyond the cells") << 1 << QPoint(-1, 5) << QPoint(1, 1);
}

void TestFlexGrid::mouseClick()
{
    QFETCH(int, topRow);
    QFETCH(QPoint, clicked);
    QFETCH(QPoint, expected);

    m_grid->setTopRow(topRow);
    m_grid->setRowSel(3); // a block the click must collapse
    m_log.clear();
    const QPoint pos = clicked.x() < 0 ? QPoint(cellRect(1, dataCols).right() + 20, cellCentre(clicked.y(), 1).y())
                                       : cellCentre(clicked.y(), clicked.x());
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, pos);

    QCOMPARE(QPoint(m_grid->Col(), m_grid->Row()), expected);
    if (expected != QPoint(1, 1)) {
        QCOMPARE(m_log, QStringList{logLine("RowColChange", expected.y(), expected.x())});
        QCOMPARE(m_grid->RowSel(), expected.y());
        QCOMPARE(m_grid->ColSel(), expected.x());
    } else {
        QVERIFY(m_log.isEmpty());
    }
    QCOMPARE(m_grid->TopRow(), topRow);
}

void TestFlexGrid::dragSelectsBlockFromPressedCell()
{
    QWidget *viewport = m_grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, cellCentre(2, 1));
    QTest::mouseMove(viewport, cellCentre(4, 2));
    QTest::mouseMove(viewport, cellCentre(5, 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCentre(5, 3));

    QCOMPARE(m_log, QStringList{logLine("RowColChange", 2, 1)});
    QCOMPARE(m_grid->Row(), 2);
    QCOMPARE(m_grid->Col(), 1);
    QCOMPARE(m_grid->RowSel(), 5);
    QCOMPARE(m_grid->ColSel(), 3);

    // Dragging back past the start turns the block the other way.
    m_grid->setRow(6);
    m_grid->setCol(4);
    QTest::mousePress(viewport, Qt::LeftButton, {}, cellCentre(6, 4));
    QTest::mouseMove(viewport, cellCentre(3, 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCentre(3, 2));
    QCOMPARE(m_grid->Row(), 6);
    QCOMPARE(m_grid->RowSel(), 3);
    QCOMPARE(m_grid->ColSel(), 2);
}

void TestFlexGrid::dragPastTheEdgeScrolls()
{
    QWidget *viewport = m_grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, cellCentre(2, 2));
    QTest::mouseMove(viewport, QPoint(cellCentre(2, 2).x(), viewport->height() + 10));
    QTRY_VERIFY(m_grid->TopRow() > 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(cellCentre(2, 2).x(), viewport->height() + 10));
    const int top = m_grid->TopRow();
    // The block reaches the last row in view; the pressed cell stays current.
    QVERIFY(m_grid->RowSel() > top);
    QVERIFY(cellRect(m_grid->RowSel(), 2).top() < viewport->height());
    QCOMPARE(m_grid->Row(), 2);
    QCOMPARE(m_grid->ColSel(), 2);

    // Released, it stops.
    QTest::qWait(200);
    QCOMPARE(m_grid->TopRow(), top);
}

void TestFlexGrid::doubleClick_data()
{
    QTest::addColumn<QPoint>("clicked"); // (col, row)
    QTest::addColumn<QStringList>("expectedLog");

    QTest::newRow("data cell: current first, then the event")
        << QPoint(2, 4) << QStringList{logLine("RowColChange", 4, 2), logLine("DblClick", 4, 2)};
    QTest::newRow("current cell") << QPoint(1, 1) << QStringList{logLine("DblClick", 1, 1)};
    QTest::newRow("header cell: none") << QPoint(2, 0) << QStringList{};
    // The press selects the row; a double-click on a number edits nothing.
    QTest::newRow("row-number cell: the row, no DblClick") << QPoint(0, 3) << QStringList{logLine("RowColChange", 3, 1)};
}

void TestFlexGrid::doubleClick()
{
    QFETCH(QPoint, clicked);
    QFETCH(QStringList, expectedLog);

    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(clicked.y(), clicked.x()));
    QCOMPARE(m_log, expectedLog);
}

void TestFlexGrid::borderDrag_data()
{
    QTest::addColumn<int>("allowUserResizing");
    QTest::addColumn<bool>("column");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("dragPixels");
    QTest::addColumn<int>("expectedChange"); // pixels

    QTest::newRow("column border wider") << 1 << true << 2 << 40 << 40;
    QTest::newRow("column border narrower") << 3 << true << 1 << -30 << -30;
    QTest::newRow("row-number column") << 3 << true << 0 << 10 << 10;
    QTest::newRow("column border past zero") << 3 << true << 2 << -500 << -colPixels;
    QTest::newRow("column border not allowed") << 2 << true << 2 << 40 << 0;
    QTest::newRow("row border taller") << 2 << false << 3 << 12 << 12;
    QTest::newRow("row border not allowed") << 1 << false << 3 << 12 << 0;
}

void TestFlexGrid::borderDrag()
{
    QFETCH(int, allowUserResizing);
    QFETCH(bool, column);
    QFETCH(int, index);
    QFETCH(int, dragPixels);
    QFETCH(int, expectedChange);

    m_grid->setAllowUserResizing(allowUserResizing);
    const QRect cell = column ? cellRect(0, index) : cellRect(index, 0);
    // The border is the cell's last pixel, where its grid line is.
    const QPoint border = column ? QPoint(cell.right(), cell.center().y()) : QPoint(cell.center().x(), cell.bottom());
    const QPoint delta = column ? QPoint(dragPixels, 0) : QPoint(0, dragPixels);
    const int startPixels = column ? cell.width() : cell.height();

    QWidget *viewport = m_grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, border);
    QTest::mouseMove(viewport, border + delta / 2);
    QTest::mouseMove(viewport, border + delta);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, border + delta);

    const int twips = column ? m_grid->ColWidth(index) : m_grid->RowHeight(index);
    QCOMPARE(twips, (startPixels + expectedChange) * 15);
    if (!column && expectedChange == 0) {
        // No border to grab: the press is on a row number and selects its
        // row, the drag extends it.
        QCOMPARE(m_grid->Row(), index);
        QCOMPARE(m_grid->ColSel(), dataCols);
        return;
    }
    // A press on a border selects nothing.
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_grid->RowSel(), 1);
    QCOMPARE(m_grid->ColSel(), 1);
}

// The grid's own cell rectangles, which the window tests click on, agree
// with the sizes in the model: widths in twips that are no whole number of
// pixels round, scrolled-past and hidden cells have none.
void TestFlexGrid::gridCellRect_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("inView");
    QTest::newRow("header of column 2") << 1 << 1 << 0 << 2 << true;
    QTest::newRow("row number") << 1 << 1 << 4 << 0 << true;
    QTest::newRow("after a column that rounds up") << 1 << 1 << 3 << 3 << true;
    QTest::newRow("scrolled") << 10 << 2 << 12 << 5 << true;
    QTest::newRow("row above the top row") << 10 << 1 << 9 << 1 << false;
    QTest::newRow("hidden column") << 1 << 1 << 1 << 4 << false;
}

void TestFlexGrid::gridCellRect()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, inView);
    m_grid->setColWidth(2, 1213); // 80.9 pixels: drawn 81 wide
    m_grid->setColWidth(4, 0);
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    m_grid->setTopRow(topRow);
    m_grid->setLeftCol(leftCol);
    const std::optional<QRect> rect = m_grid->cellRect(row, col);
    QCOMPARE(rect.has_value(), inView);
    if (inView)
        QCOMPARE(*rect, cellRect(row, col));
}

void TestFlexGrid::wheelScrollsThreeRows()
{
    auto turn = [this](int delta) {
        const QPoint pos = cellCentre(3, 2);
        QWheelEvent wheel(pos, m_grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_grid->viewport(), &wheel);
    };
    turn(-120);
    QCOMPARE(m_grid->TopRow(), 4);
    turn(-60);
    QCOMPARE(m_grid->TopRow(), 4);
    turn(-60);
    QCOMPARE(m_grid->TopRow(), 7);
    QCOMPARE(m_grid->verticalScrollBar()->value(), 7);
    turn(360);
    QCOMPARE(m_grid->TopRow(), 1);
    turn(120);
    QCOMPARE(m_grid->TopRow(), 1);
    QCOMPARE(m_grid->Row(), 1); // scrolling leaves the cursor
}

void TestFlexGrid::scrollBarIsTopRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("50 rows") << 51;
    QTest::newRow("a million rows") << 1000001;
}

void TestFlexGrid::scrollBarIsTopRow()
{
    QFETCH(int, rows);
    m_grid->setRows(rows);
    QScrollBar *bar = m_grid->verticalScrollBar();
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), m_grid->maxTopRow());
    QVERIFY(bar->pageStep() > 1);

    m_grid->setTopRow(20);
    QCOMPARE(bar->value(), 20);
    bar->setValue(rows / 2);
    QCOMPARE(m_grid->TopRow(), rows / 2);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(m_grid->TopRow(), m_grid->maxTopRow());
    QVERIFY(cellRect(rows - 1, 1).bottom() < m_grid->viewport()->height());

    for (int c = 1; c <= dataCols; ++c)
        m_grid->setColWidth(c, 200 * 15);
    QCOMPARE(m_grid->horizontalScrollBar()->maximum(), m_grid->maxLeftCol());
    QVERIFY(m_grid->maxLeftCol() > 3);
    m_grid->setLeftCol(3);
    QCOMPARE(m_grid->horizontalScrollBar()->value(), 3);
    m_grid->horizontalScrollBar()->setValue(2);
    QCOMPARE(m_grid->LeftCol(), 2);

    // Growing the view clamps the scroll position and the bar with it.
    m_grid->setHeight(600 * 15);
    QCOMPARE(bar->value(), m_grid->TopRow());
    QCOMPARE(bar->maximum(), m_grid->maxTopRow());
    m_grid->setHeight(400 * 15);
    QCOMPARE(bar->maximum(), m_grid->maxTopRow());
}

void TestFlexGrid::paintedColours_data()
{
    QTest::addColumn<int>("highLight");
    QTest::addColumn<QPoint>("cell"); // (col, row)
    QTest::addColumn<QString>("where"); // centre, right or bottom edge
    QTest::addColumn<int>("role"); // a palette role, or -1 for `rgb`
    QTest::addColumn<QColor>("rgb");

    const QColor none;
    // The block is rows 2..4, columns 1..3, the current cell (2,1).
    QTest::newRow("selected cell") << 1 << QPoint(2, 3) << "centre" << int(QPalette::Highlight) << none;
    QTest::newRow("selected corner") << 1 << QPoint(3, 4) << "centre" << int(QPalette::Highlight) << none;
    QTest::newRow("current cell with the focus") << 1 << QPoint(1, 2) << "centre" << int(QPalette::Base) << none;
    QTest::newRow("cell outside the block") << 1 << QPoint(4, 3) << "centre" << int(QPalette::Base) << none;
    QTest::newRow("no highlight") << 0 << QPoint(2, 3) << "centre" << int(QPalette::Base) << none;
    QTest::newRow("header cell") << 1 << QPoint(2, 0) << "centre" << int(QPalette::Button) << none;
    QTest::newRow("row number of a selected row") << 1 << QPoint(0, 3) << "centre" << int(QPalette::Button) << none;
    QTest::newRow("grid line between cells") << 1 << QPoint(4, 6) << "right" << -1 << QColor(192, 192, 192);
    QTest::newRow("grid line under a cell") << 1 << QPoint(4, 6) << "bottom" << -1 << QColor(192, 192, 192);
    QTest::newRow("grid line between headers") << 1 << QPoint(2, 0) << "right" << -1 << QColor(0, 0, 0);
    QTest::newRow("grid line under the header") << 1 << QPoint(2, 0) << "bottom" << -1 << QColor(0, 0, 0);
    QTest::newRow("grey beyond the last column") << 1 << QPoint(-1, 3) << "centre" << -1 << QColor(128, 128, 128);
}

void TestFlexGrid::paintedColours()
{
    QFETCH(int, highLight);
    QFETCH(QPoint, cell);
    QFETCH(QString, where);
    QFETCH(int, role);
    QFETCH(QColor, rgb);

    m_grid->setHighLight(highLight);
    m_grid->setRow(2);
    m_grid->setCol(1);
    m_grid->setRowSel(4);
    m_grid->setColSel(3);
    const QImage image = paintedViewport();

    QPoint pos;
    if (cell.x() < 0) {
        pos = QPoint(cellRect(1, dataCols).right() + 30, cellCentre(cell.y(), 1).y());
    } else {
        const QRect rect = cellRect(cell.y(), cell.x());
        pos = where == "right"  ? QPoint(rect.right(), rect.center().y())
            : where == "bottom" ? QPoint(rect.center().x(), rect.bottom())
                                : rect.center();
    }
    // Selected cells are painted in the highlight made readable under their text.
    const QColor expected = role == QPalette::Highlight ? selectedColour()
                          : role >= 0                   ? m_grid->palette().color(QPalette::ColorRole(role))
                                                        : rgb;
    QCOMPARE(image.pixelColor(pos).name(), expected.name());
}

void TestFlexGrid::focusRectangleOnlyWithFocus()
{
    m_grid->setRow(2);
    m_grid->setCol(1);
    m_grid->setRowSel(4);
    const QRect cell = cellRect(2, 1);
    const QColor text = m_grid->palette().color(QPalette::Text);
    auto dotsOnLeftEdge = [&](const QImage &image) {
        int dots = 0;
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            dots += image.pixelColor(cell.left() + 1, y) == text;
        return dots;
    };

    const QImage focused = paintedViewport();
    const int dots = dotsOnLeftEdge(focused);
    QVERIFY2(dots > 2 && dots < cell.height() - 5, qPrintable(QString::number(dots))); // dotted, not solid

    m_editor->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!m_grid->hasFocus());
    const QImage unfocused = paintedViewport();
    QCOMPARE(dotsOnLeftEdge(unfocused), 0);
    // Without the rectangle the current cell shows as part of the block.
    QCOMPARE(unfocused.pixelColor(cell.center()).name(), selectedColour().name());
}

void TestFlexGrid::textStaysInsideItsCell()
{
    m_grid->setTextMatrix(3, 2, QStringLiteral("张三张三张三张三张三张三张三张三张三张三张三张三"));
    m_grid->setRow(8);
    const QImage image = paintedViewport();
    const QColor base = m_grid->palette().color(QPalette::Base);

    auto inkIn = [&](const QRect &rect) {
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                ink += image.pixelColor(x, y) != base;
        }
        return ink;
    };
    const QRect cell = cellRect(3, 2).adjusted(0, 0, -1, -1); // without its grid lines
    QVERIFY(inkIn(cell) > 20);
    QCOMPARE(inkIn(cell.translated(cell.width() + 1, 0)), 0);
    // Left-aligned with a little room before the text.
    QCOMPARE(inkIn(QRect(cell.left(), cell.top(), 2, cell.height())), 0);
    QVERIFY(inkIn(QRect(cell.left(), cell.top(), 12, cell.height())) > 0);
}

void TestFlexGrid::shownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one line") << "张三" << 80 << "张三";
    QTest::newRow("CR LF ends the line") << "第一行\r\n第二行" << 80 << "第一行";
    QTest::newRow("LF ends the line") << "a\nb" << 80 << "a";
    QTest::newRow("CR ends the line") << "a\rb" << 80 << "a";
    QTest::newRow("more characters than pixels") << QString(500, u'x') << 80 << QString(81, u'x');
}

void TestFlexGrid::shownText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(GridPainter::shownText(text, width), shown);
}

void TestFlexGrid::millionRowsPaintOnlyWhatIsInView()
{
    const int rows = 1000001;
    m_grid->setRows(rows);
    QTest::keyClick(m_grid, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(m_grid->Row(), rows - 2);
    QCOMPARE(m_grid->RowSel(), rows - 1);
    QCOMPARE(m_grid->TopRow(), m_grid->maxTopRow());

    // The cell count of one paint follows the view, not the grid.
    const GridViewLayout layout(*m_grid, m_grid->twipScale(), m_grid->viewport()->size());
    const int rowPixels = m_grid->twipScale().toPixelsY(m_grid->defaultRowHeight());
    const int rowsInView = m_grid->viewport()->height() / rowPixels + 1;
    QImage image(m_grid->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    const int painted = GridPainter(*m_grid, layout, GridColours::fromPalette(m_grid->palette()), true)
                            .paint(painter, image.rect());
    painter.end();
    QVERIFY2(painted <= rowsInView * (dataCols + 1), qPrintable(QString::number(painted)));
    QCOMPARE(painted, int(layout.rows().size() * layout.cols().size()));

    // The widget shows the end of the grid: the last row, highlighted, ends
    // the cells.
    const QImage shown = paintedViewport();
    const QRect last = cellRect(rows - 1, dataCols);
    QVERIFY(last.bottom() < m_grid->viewport()->height());
    QCOMPARE(shown.pixelColor(last.center()).name(), selectedColour().name());
}

QTEST_MAIN(TestFlexGrid)
#include "tst_flexgrid.moc"
