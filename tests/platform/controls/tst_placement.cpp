#include "platform/controls/CommandButton.h"
#include "platform/controls/Placement.h"

#include <QTest>
#include <QWidget>

namespace {

// A placed widget that counts how often its pixel geometry changed.
class Placed : public QWidget, public Placement
{
public:
    Placed(QWidget *parent, TwipScale scale) : QWidget(parent), Placement(this, scale) {}
    int changes = 0;

protected:
    void placementChanged() override { ++changes; }
};

} // namespace

// Controls placed in twips: the twips kept as set, the pixels rounded at the
// edges.
class tst_Placement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelGeometry_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("twips"); // left, top, width, height
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("whole pixels") << 15.0 << QList<double>{240, 240, 9375, 5295} << QRect(16, 16, 625, 353);
        QTest::newRow("half a pixel rounds up") << 15.0 << QList<double>{7.5, 5977.5, 1335, 375}
                                                << QRect(1, 399, 89, 25);
        QTest::newRow("edges rounded, not the size") << 15.0 << QList<double>{10, 0, 10, 10} << QRect(1, 0, 0, 1);
        QTest::newRow("negative size places as 0") << 15.0 << QList<double>{150, 150, -500, -1} << QRect(10, 10, 0, 0);
        QTest::newRow("12 twips a pixel") << 12.0 << QList<double>{60, 60, 26564, 5730} << QRect(5, 5, 2214, 478);
    }

    void pixelGeometry()
    {
        QFETCH(double, scale);
        QFETCH(QList<double>, twips);
        QWidget parent;
        Placed placed(&parent, TwipScale{scale, scale});
        placed.Move(twips[0], twips[1], twips[2], twips[3]);
        QTEST(placed.geometry(), "pixels");
        // The twips read back exactly as set, whatever the pixels became.
        QCOMPARE(QList<double>({placed.Left(), placed.Top(), placed.Width(), placed.Height()}), twips);
    }

    // Controls placed side by side in twips share their pixel edge: no gap
    // and no overlap opens between them, whatever the rounding.
    void neighboursShareTheirEdge()
    {
        QWidget parent;
        Placed left(&parent, TwipScale{15, 15});
        Placed right(&parent, TwipScale{15, 15});
        for (double edge = 1000; edge < 1030; edge += 2.5) {
            left.Move(0, 0, edge, 300);
            right.Move(edge, 0, 2000 - edge, 300);
            QCOMPARE(left.geometry().right() + 1, right.geometry().left());
        }
    }

    void placementChangedOnlyWhenPixelsMove()
    {
        QWidget parent;
        Placed placed(&parent, TwipScale{15, 15});
        placed.Move(150, 150, 1500, 300);
        QCOMPARE(placed.changes, 1);
        placed.setLeft(152); // still pixel 10
        QCOMPARE(placed.changes, 1);
        placed.setWidth(1530);
        QCOMPARE(placed.changes, 2);
        placed.setTop(450);
        placed.setHeight(600);
        QCOMPARE(placed.changes, 4);
    }

    // A new element of a button array copies the template's placement, caption
    // and font, starts hidden and clicks with its own index.
    void buttonCopy()
    {
        QWidget parent;
        CommandButton first(&parent, TwipScale{15, 15}, 0);
        first.setObjectName(QStringLiteral("Command1_0"));
        first.setCaption(QStringLiteral("Command1"));
        QFont font = first.font();
        font.setPointSize(13);
        first.setFont(font);
        first.Move(240, 5560, 1335, 375);
        parent.show();
        std::unique_ptr<CommandButton> copy(first.LoadCopy(3));
        QCOMPARE(copy->parentWidget(), &parent);
        QCOMPARE(copy->objectName(), QStringLiteral("Command1_3"));
        QCOMPARE(copy->Index(), 3);
        QCOMPARE(copy->Caption(), QStringLiteral("Command1"));
        QCOMPARE(copy->font().pointSize(), 13);
        QCOMPARE(QList<double>({copy->Left(), copy->Top(), copy->Width(), copy->Height()}),
                 QList<double>({240, 5560, 1335, 375}));
        QVERIFY(!copy->Visible());
        QList<int> clicked;
        connect(copy.get(), &CommandButton::Click, this, [&clicked](int index) { clicked << index; });
        connect(&first, &CommandButton::Click, this, [&clicked](int index) { clicked << index; });
        copy->click();
        first.click();
        QCOMPARE(clicked, QList<int>({3, 0}));
    }
};

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
