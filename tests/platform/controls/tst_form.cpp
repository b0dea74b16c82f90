#include "ScriptedRuntime.h"

#include "platform/controls/Form.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/core/ProgramError.h"

#include <QTest>

#include <functional>

namespace {

// A form that records its events and runs what a test gives it there.
class RecordingForm : public Form
{
public:
    using Form::Form;

    QStringList log;
    std::function<void()> onResize;
    bool cancelClose = false;

protected:
    void Form_Resize() override
    {
        log << QStringLiteral("Resize %1x%2").arg(ScaleWidth()).arg(ScaleHeight());
        if (onResize)
            onResize();
    }
    void Form_QueryUnload(bool &cancel, int unloadMode) override
    {
        log << QStringLiteral("QueryUnload %1").arg(unloadMode);
        cancel = cancelClose;
    }
};

} // namespace

// A top-level window sized in twips, with its resize and close events.
class tst_Form : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_runtime = std::make_unique<ScriptedRuntime>();
        m_form = std::make_unique<RecordingForm>(*m_runtime);
    }

    void cleanup()
    {
        m_form.reset();
        m_runtime.reset();
    }

    // Every size change runs Form_Resize before it returns, also while the
    // window is hidden; the client size keeps the twips as set.
    void resizeRunsAtOnceWhileHidden()
    {
        QVERIFY(!m_form->isVisible());
        m_form->setClientSize(10080, 6450.5);
        QCOMPARE(m_form->log, QStringList{QStringLiteral("Resize 10080x6450.5")});
        QCOMPARE(m_form->ScaleWidth(), 10080.0);
        QCOMPARE(m_form->ScaleHeight(), 6450.5);
        QCOMPARE(m_form->size(), QSize(672, 430)); // 6450.5 twips: 430.03 pixels
        m_form->setWidth(9000); // no frame while hidden: the outer width is the client's
        m_form->setHeight(4500);
        QCOMPARE(m_form->log.mid(1), QStringList({QStringLiteral("Resize 9000x6450.5"), QStringLiteral("Resize 9000x4500")}));
        QCOMPARE(m_form->Width(), 9000.0);
    }

    void dockedControlFollowsTheBottomEdge()
    {
        m_form->setClientSize(6000, 3000);
        StatusBarControl bar(m_form->clientArea(), m_form->twipScale());
        m_form->dockBottom(&bar, 255);
        QCOMPARE(QList<double>({bar.Left(), bar.Top(), bar.Width(), bar.Height()}),
                 QList<double>({0, 2745, 6000, 255}));
        m_form->setClientSize(9000, 4000);
        QCOMPARE(QList<double>({bar.Left(), bar.Top(), bar.Width(), bar.Height()}),
                 QList<double>({0, 3745, 9000, 255}));
    }

    // An error no resize handler trapped becomes a message box; the size
    // change itself stands and later ones run the handler again.
    void resizeErrorBecomesAMessageBox_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with its message") << int(ProgramError::InvalidPropertyValue) << "属性值无效" << "属性值无效";
        QTest::newRow("code alone") << int(ProgramError::InvalidRowValue) << "" << "运行时错误 30009";
    }

    void resizeErrorBecomesAMessageBox()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        m_form->onResize = [&] { throw ProgramError(ProgramError::Code(code), message); };
        m_form->setClientSize(3000, 2000);
        QCOMPARE(m_runtime->boxes.size(), 1);
        QTEST(m_runtime->boxes[0].prompt, "shown");
        QCOMPARE(m_runtime->boxes[0].style, 16);
        QCOMPARE(m_form->ScaleWidth(), 3000.0);
        m_form->onResize = nullptr;
        m_form->setClientSize(3000, 2500);
        QCOMPARE(m_form->log.size(), 2);
        QCOMPARE(m_runtime->boxes.size(), 1);
    }

    void queryUnloadDecidesTheClose_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("closes") << false;
        QTest::newRow("cancelled: stays open") << true;
    }

    void queryUnloadDecidesTheClose()
    {
        QFETCH(bool, cancel);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->log.clear();
        m_form->cancelClose = cancel;
        QCOMPARE(m_form->close(), !cancel);
        QCOMPARE(m_form->log, QStringList{QStringLiteral("QueryUnload 0")});
        QCOMPARE(m_form->isVisible(), cancel);
    }

private:
    std::unique_ptr<ScriptedRuntime> m_runtime;
    std::unique_ptr<RecordingForm> m_form;
};

QTEST_MAIN(tst_Form)
#include "tst_form.moc"
