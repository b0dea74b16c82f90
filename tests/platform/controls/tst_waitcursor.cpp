#include "ScriptedRuntime.h"

#include "platform/controls/WaitCursor.h"

#include <QTest>

#include <functional>
#include <stdexcept>

// The wait cursor of a command: shown for as long as the guard lives, put
// back early before the command asks something and shown again after, never
// set twice, and left alone inside work that shows it already.
class tst_WaitCursor : public QObject
{
    Q_OBJECT

    using Steps = std::function<void(WaitCursor &)>;

private Q_SLOTS:
    void pointerSequence_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QList<int>>("history");
        QTest::addColumn<int>("after");
        const int wait = MousePointerShape::Hourglass;
        const int normal = MousePointerShape::Default;
        QTest::newRow("for the guard's life") << normal << Steps([](WaitCursor &) {}) << QList<int>{wait, normal}
                                              << normal;
        QTest::newRow("put back before a question, shown again")
            << normal << Steps([](WaitCursor &c) {
                   c.restore();
                   c.show();
               })
            << QList<int>{wait, normal, wait, normal} << normal;
        QTest::newRow("put back early, not again at the end")
            << normal << Steps([](WaitCursor &c) {
                   c.restore();
                   c.restore();
               })
            << QList<int>{wait, normal} << normal;
        QTest::newRow("shown twice, set once") << normal << Steps([](WaitCursor &c) { c.show(); })
                                               << QList<int>{wait, normal} << normal;
        QTest::newRow("inside work that waits already") << wait << Steps([](WaitCursor &c) {
            c.restore();
            c.show();
        }) << QList<int>{} << wait;
    }

    void pointerSequence()
    {
        QFETCH(int, before);
        QFETCH(Steps, steps);
        QFETCH(QList<int>, history);
        ScriptedRuntime runtime;
        runtime.setMousePointer(before);
        runtime.mousePointerHistory.clear();
        {
            WaitCursor cursor(runtime);
            QCOMPARE(runtime.MousePointer(), int(MousePointerShape::Hourglass));
            steps(cursor);
        }
        // Qt 6.4 compares an emptied list with an empty one through memcmp
        // of a null pointer, which the sanitized build rejects.
        if (history.isEmpty())
            QVERIFY(runtime.mousePointerHistory.isEmpty());
        else
            QCOMPARE(runtime.mousePointerHistory, history);
        QTEST(runtime.MousePointer(), "after");
    }

    void errorPutsThePointerBack()
    {
        ScriptedRuntime runtime;
        try {
            WaitCursor cursor(runtime);
            throw std::runtime_error("failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(runtime.MousePointer(), int(MousePointerShape::Default));
    }
};

QTEST_MAIN(tst_WaitCursor)
#include "tst_waitcursor.moc"
