#include "KeyScript.h"
#include "MainWindowFixture.h"

#include "platform/controls/CommandButton.h"
#include "platform/grid/FlexGrid.h"

#include <QTest>

// The sort button, the column choice and the sort it ends in.
class tst_SortChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("张伟"), QStringLiteral("x"), QStringLiteral("100")},
                          {QStringLiteral("李娜"), QStringLiteral("y"), QStringLiteral("9")},
                          {QStringLiteral("王芳"), QStringLiteral("z"), QStringLiteral("10")},
                          {QStringLiteral("陈静"), QStringLiteral("w"), QStringLiteral("abc")}});
        m_fx.form().setCaption(QStringLiteral("通讯录---/home/u/通讯录.csv"));
    }

    void buttonTwiceRestoresEverything()
    {
        CommandButton *button = m_fx.form().Command1[frmMain::SortButton];
        button->click();
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("请选择列:"));
        QCOMPARE(button->Caption(), QStringLiteral("取消"));
        QCOMPARE(m_fx.form().SortPending, 1);
        button->click();
        m_fx.settle();
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---/home/u/通讯录.csv"));
        QCOMPARE(button->Caption(), QStringLiteral("排序"));
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(columnTexts(m_fx.grid(), 1), QStringList({"张伟", "李娜", "王芳", "陈静"}));
    }

    void pickingACellSortsByItsColumn_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<int>("row"); // where the pick leaves the cursor
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers by value, before text") << "click(2,3)" << 2 << 3 << QStringList{"9", "10", "100", "abc"};
        QTest::newRow("names in pinyin order") << "click(3,1)" << 3 << 1 << QStringList{"陈静", "李娜", "王芳", "张伟"};
        QTest::newRow("by keyboard") << "Right" << 1 << 2 << QStringList{"w", "x", "y", "z"};
    }

    void pickingACellSortsByItsColumn()
    {
        QFETCH(QString, pick);
        QFETCH(int, row);
        QFETCH(int, col);
        m_fx.form().Command1[frmMain::SortButton]->click();
        m_fx.settle();
        QString failure = playKeySteps(m_fx, {{pick, row, col}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTEST(columnTexts(m_fx.grid(), col), "sorted");
        // Whole rows move, their numbers with them; the choice is over.
        QCOMPARE(m_fx.grid().TextMatrix(1, 0).isEmpty(), false);
        QCOMPARE(m_fx.form().SortPending, 0);
        QCOMPARE(m_fx.form().Caption(), QStringLiteral("通讯录---/home/u/通讯录.csv"));
        QCOMPARE(m_fx.form().Command1[frmMain::SortButton]->Caption(), QStringLiteral("排序"));
        // A further move does not sort again.
        m_fx.grid().setTextMatrix(1, col, QStringLiteral("zzz"));
        failure = playKeySteps(m_fx, {{"Down", row + 1, col, {}, QStringLiteral("1,%1=zzz").arg(col)}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void rowsMoveWhole()
    {
        m_fx.form().Command1[frmMain::SortButton]->click();
        m_fx.settle();
        // The click picks column 3 and sorts; the cursor stays on the cell
        // clicked, and each row keeps its number.
        const QString failure = playKeySteps(
            m_fx, {{"click(2,3)", 2, 3, {}, "1,0=2;1,1=李娜;1,2=y;1,3=9;2,0=3;2,1=王芳;2,3=10;3,0=1;3,1=张伟;4,0=4;4,1=陈静"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_fx.contact(1), QStringList({"李娜", "y", "9"}));
    }

    // An edit open while the column is picked is written to its own contact
    // before the rows move.
    void openEditLandsInItsOwnContact()
    {
        QString failure = playKeySteps(m_fx, {{"\"edited", 1, 1, "edited", "1,1=张伟"}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_fx.form().PreSort();
        failure = playKeySteps(m_fx, {{"click(3,3)", 3, 3}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_fx.form().SortPending, 0);
        int rowOfZhang = -1;
        for (int r = 1; r < m_fx.grid().Rows(); ++r) {
            if (m_fx.grid().TextMatrix(r, 3) == QLatin1String("100"))
                rowOfZhang = r;
        }
        QCOMPARE(m_fx.grid().TextMatrix(rowOfZhang, 1), QStringLiteral("edited"));
        QCOMPARE(columnTexts(m_fx.grid(), 3), QStringList({"9", "10", "100", "abc"}));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_SortChoice)
#include "tst_sortchoice.moc"
