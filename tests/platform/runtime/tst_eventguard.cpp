#include "ScriptedRuntime.h"

#include "platform/core/ProgramError.h"
#include "platform/grid/model/GridModel.h"
#include "platform/runtime/EventGuard.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

using Handler = std::function<void()>;
Q_DECLARE_METATYPE(Handler)

// The guard around every event handler: an error nothing trapped becomes one
// stop-icon message box, and the program goes on.
class tst_EventGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorBecomesAMessageBox_data()
    {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("no error, no box") << Handler([] {}) << QStringList{};
        QTest::newRow("program error with its text")
            << Handler([] { throw ProgramError(ProgramError::FileError, QStringLiteral("磁盘已满")); })
            << QStringList{"磁盘已满"};
        QTest::newRow("program error without a text: its number")
            << Handler([] { throw ProgramError(ProgramError::InvalidPropertyValue); })
            << QStringList{"运行时错误 380"};
        QTest::newRow("the grid's own error")
            << Handler([] {
                   GridModel grid;
                   grid.setRow(99);
               })
            << QStringList{"Invalid Row value"};
        QTest::newRow("any other exception: its text")
            << Handler([] { throw std::out_of_range("vector index"); }) << QStringList{"vector index"};
    }

    void errorBecomesAMessageBox()
    {
        QFETCH(Handler, handler);
        QFETCH(QStringList, prompts);
        ScriptedRuntime runtime;
        guardEvent(runtime, handler);
        QStringList shown;
        for (const ScriptedRuntime::Box &box : runtime.boxes) {
            shown << box.prompt;
            QCOMPARE(box.style, int(MsgBoxStyle::Critical));
            QCOMPARE(box.effectiveTitle, QStringLiteral("Fonaro"));
        }
        QCOMPARE(shown, prompts);
    }

    // A handler connected to a widget's signal through the guard: a click
    // that fails shows the box and the next click is handled again.
    void failingSlotLeavesTheLoopRunning()
    {
        ScriptedRuntime runtime;
        QPushButton button;
        int runs = 0;
        connect(&button, &QPushButton::clicked, this, [&] {
            guardEvent(runtime, [&] {
                if (++runs == 1)
                    throw ProgramError(ProgramError::General, QStringLiteral("第一次失败"));
            });
        });
        button.click();
        button.click();
        QCOMPARE(runs, 2);
        QCOMPARE(runtime.boxes.size(), 1);
        QCOMPARE(runtime.boxes[0].prompt, QStringLiteral("第一次失败"));
    }
};

QTEST_MAIN(tst_EventGuard)
#include "tst_eventguard.moc"
