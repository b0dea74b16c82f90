#include "MainWindowFixture.h"
#include "ReaderListening.h"

#include "find/FindBar.h"
#include "find/FindController.h"
#include "platform/controls/CommandButton.h"
#include "platform/controls/ControlAccessible.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridAccessible.h"
#include "platform/grid/GridPainter.h"
#include "platform/grid/model/ColourContrast.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The last focus event a reader was sent, or none.
std::optional<Heard> lastFocus()
{
    for (qsizetype i = heard.size() - 1; i >= 0; --i) {
        if (heard[i].type == QAccessible::Focus)
            return heard[i];
    }
    return std::nullopt;
}

bool wasHeard(QAccessible::Event type, QAccessible::Role role, const QString &name = {})
{
    return std::any_of(heard.begin(), heard.end(), [&](const Heard &h) {
        return h.type == type && h.role == role && (name.isEmpty() || h.name == name);
    });
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
    QCoreApplication::processEvents();
}

} // namespace

// What a screen reader is told as the user edits, clicks and finds: where
// the focus ends, what a find hit or missed, and the text of the line edits
// asked for piece by piece.
class tst_ReaderAnnouncements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startListening());
        m_fx.start();
    }
    void cleanupTestCase() { stopListening(); }
    void init()
    {
        m_fx.setContacts({{QStringLiteral("张"), QStringLiteral("13900000001")},
                          {QStringLiteral("李"), QStringLiteral("13900000002")}});
        m_fx.editor().setVisible(false);
        m_fx.form().finder->bar().hide();
        m_fx.grid().setRow(1);
        m_fx.grid().setCol(1);
        m_fx.grid().SetFocus();
        m_fx.settle();
        heard.clear();
    }

    void focusEndsOnTheCell_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cell"); // the name the reader ends on
        QTest::newRow("Enter in the editor") << "enter" << "张x";
        QTest::newRow("Esc in the editor") << "esc" << "张";
        QTest::newRow("the first click into the grid") << "click" << "13900000002";
        QTest::newRow("Esc from the find bar") << "find" << "李";
    }

    // After each, the last focus a reader heard of is the current cell, with
    // its text, not the table as a whole.
    void focusEndsOnTheCell()
    {
        QFETCH(QString, how);
        FlexGrid &grid = m_fx.grid();
        if (how == QLatin1String("enter") || how == QLatin1String("esc")) {
            press(Qt::Key_Return);
            QTest::keyClicks(&m_fx.editor(), QStringLiteral("x"));
            heard.clear();
            press(how == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
        } else if (how == QLatin1String("click")) {
            m_fx.form().Command1[0]->setFocus();
            m_fx.settle();
            heard.clear();
            const QRect cell = *grid.cellRect(2, 2);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            press(Qt::Key_F, Qt::ControlModifier);
            QTest::keyClicks(m_fx.form().finder->bar().lineEdit(), QStringLiteral("li")); // 李 by its pinyin
            QTRY_COMPARE(grid.Row(), 2);
            heard.clear();
            press(Qt::Key_Escape);
        }
        m_fx.settle();
        QCOMPARE(QApplication::focusWidget(), &grid);
        const std::optional<Heard> focus = lastFocus();
        QVERIFY(focus);
        QCOMPARE(focus->role, QAccessible::Cell);
        QTEST(focus->name, "cell");
    }

    // A match points the reader at the cell found while the typing goes on
    // in the bar; a miss shows 未找到, a notification, announced as it shows.
    void findTellsWhatItFound()
    {
        press(Qt::Key_F, Qt::ControlModifier);
        QLineEdit *field = m_fx.form().finder->bar().lineEdit();
        QTest::keyClicks(field, QStringLiteral("13900000002"));
        QTRY_VERIFY(wasHeard(QAccessible::Focus, QAccessible::Cell, QStringLiteral("13900000002")));
        QCOMPARE(QApplication::focusWidget(), field);

        auto *status = m_fx.form().finder->bar().findChild<QLabel *>(QStringLiteral("findStatus"));
        QVERIFY(status);
        QVERIFY(status->isHidden());
        heard.clear();
        QTest::keyClicks(field, QStringLiteral("99"));
        QTRY_VERIFY(!status->isHidden());
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(label->role(), QAccessible::Notification);
        QCOMPARE(label->text(QAccessible::Name), QStringLiteral("未找到"));
        QVERIFY(wasHeard(QAccessible::ObjectShow, QAccessible::Notification, QStringLiteral("未找到")));
        press(Qt::Key_Escape);
        QVERIFY(status->isHidden());
    }

    // The word at the caret after the last character, and at the start and
    // in the middle, of the cell editor's and the find field's text: each
    // question comes back with the word.
    void wordQueriesAnswer_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("word");
        for (const char *edit : {"editor", "find field"}) {
            QTest::addRow("%s, end", edit) << edit << 11 << "world";
            QTest::addRow("%s, end as -1", edit) << edit << -1 << "world";
            QTest::addRow("%s, start", edit) << edit << 0 << "hello";
            QTest::addRow("%s, middle", edit) << edit << 8 << "world";
        }
    }

    void wordQueriesAnswer()
    {
        QFETCH(QString, edit);
        QFETCH(int, offset);
        QLineEdit *lineEdit = nullptr;
        if (edit == QLatin1String("editor")) {
            press(Qt::Key_Return);
            lineEdit = &m_fx.editor();
        } else {
            press(Qt::Key_F, Qt::ControlModifier);
            lineEdit = m_fx.form().finder->bar().lineEdit();
        }
        lineEdit->setText(QStringLiteral("hello world"));
        lineEdit->setCursorPosition(11);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(lineEdit);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QVERIFY(iface->editableTextInterface());
        int start = -2;
        int end = -2;
        QTEST(text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end), "word");
        QCOMPARE(text->text(start, end), text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end));
        QCOMPARE(text->textAtOffset(11, QAccessible::CharBoundary, &start, &end), QString());
        QCOMPARE(text->textBeforeOffset(11, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
        QCOMPARE(text->textAfterOffset(11, QAccessible::WordBoundary, &start, &end), QString());
        QCOMPARE(text->characterCount(), 11);
        QCOMPARE(text->cursorPosition(), 11);
        QVERIFY(!text->characterRect(10).isEmpty());
        press(Qt::Key_Escape);
    }

    // Shift+Right grows the selection: the table tells of a change within
    // it and of the cell now selected too.
    void selectionChangesAreTold()
    {
        press(Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(wasHeard(QAccessible::SelectionWithin, QAccessible::Table));
        QVERIFY(wasHeard(QAccessible::SelectionAdd, QAccessible::Cell, QStringLiteral("13900000001")));
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&m_fx.grid())->tableInterface();
        QCOMPARE(table->selectedCellCount(), 2);
        // A reader may select a whole row, and take it back.
        QVERIFY(table->selectRow(1));
        QVERIFY(table->isRowSelected(1));
        QVERIFY(table->unselectRow(1));
        QCOMPARE(table->selectedCellCount(), 1);
    }

    // An edit written into a cell changes that cell's name.
    void editedCellChangesItsName()
    {
        QTest::keyClicks(&m_fx.grid(), QStringLiteral("w"));
        heard.clear();
        press(Qt::Key_Return);
        QVERIFY(wasHeard(QAccessible::NameChanged, QAccessible::Cell, QStringLiteral("w")));
    }

    // The corner above the row numbers and the table's caption have names.
    void namesOfTheTable()
    {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&m_fx.grid());
        QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("行号"));
        QAccessibleInterface *caption = table->tableInterface()->caption();
        QVERIFY(caption);
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("联系人"));
    }

    // Selected cells' text stands out from its background by 4.5:1 at least.
    void selectedTextContrast()
    {
        const GridColours colours = GridColours::fromPalette(m_fx.grid().palette());
        const double ratio = ColourContrast::ratio(colours.selectedText.rgb() & 0xffffff, colours.selected.rgb() & 0xffffff);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

private:
    MainWindowFixture m_fx;
};

QTEST_MAIN(tst_ReaderAnnouncements)
#include "tst_readerannouncements.moc"
