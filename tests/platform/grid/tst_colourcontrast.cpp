#include "platform/grid/model/ColourContrast.h"

#include <QTest>

// The contrast of the selected cells' text: measured as WCAG 2 does, and made
// to reach 4.5:1 where a theme's highlight does not.
class tst_ColourContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratio_data()
    {
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("background");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << 0x000000u << 0xffffffu << 21.0;
        QTest::newRow("same colours") << 0x308cc6u << 0x308cc6u << 1.0;
        QTest::newRow("white on Fusion's highlight") << 0xffffffu << 0x308cc6u << 3.7;
    }

    void ratio()
    {
        QFETCH(uint, foreground);
        QFETCH(uint, background);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(ColourContrast::ratio(foreground, background) - ratio) < 0.05,
                 qPrintable(QString::number(ColourContrast::ratio(foreground, background))));
    }

    void backgroundReaches_data()
    {
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("white on Fusion's highlight: darker") << 0xffffffu << 0x308cc6u << false;
        QTest::newRow("black on a pale highlight: lighter") << 0x000000u << 0x606060u << false;
        QTest::newRow("white on navy: kept") << 0xffffffu << 0x000080u << true;
        QTest::newRow("white on white: as far as black") << 0xffffffu << 0xffffffu << false;
    }

    void backgroundReaches()
    {
        QFETCH(uint, foreground);
        QFETCH(uint, background);
        QFETCH(bool, kept);
        const std::uint32_t made = ColourContrast::backgroundReaching(foreground, background, 4.5);
        QVERIFY2(ColourContrast::ratio(foreground, made) >= 4.5, qPrintable(QString::number(made, 16)));
        QCOMPARE(made == background, kept);
        // Light text on a darker background, dark text on a lighter one.
        if (!kept) {
            const bool lighter = ColourContrast::relativeLuminance(made) > ColourContrast::relativeLuminance(background);
            QCOMPARE(lighter, ColourContrast::relativeLuminance(foreground) < 0.5);
        }
    }
};

QTEST_APPLESS_MAIN(tst_ColourContrast)
#include "tst_colourcontrast.moc"
