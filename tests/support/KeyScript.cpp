#include "KeyScript.h"
#include "MainWindowFixture.h"
#include "PendingEvents.h"

#include "platform/controls/TextBox.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

bool playKey(const QString &token)
{
    struct Named { const char *name; Qt::Key key; Qt::KeyboardModifiers mods; };
    static const Named keys[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},   {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"S-Tab", Qt::Key_Backtab, Qt::ShiftModifier}, {"CS-Tab", Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},          {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Left", Qt::Key_Left, Qt::NoModifier},      {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},     {"Bksp", Qt::Key_Backspace, Qt::NoModifier},
        {"PgDn", Qt::Key_PageDown, Qt::NoModifier},  {"PgUp", Qt::Key_PageUp, Qt::NoModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},      {"End", Qt::Key_End, Qt::NoModifier},
        {"F2", Qt::Key_F2, Qt::NoModifier},          {"Del", Qt::Key_Delete, Qt::NoModifier},
        {"S-Enter", Qt::Key_Return, Qt::ShiftModifier}, {"F3", Qt::Key_F3, Qt::NoModifier},
        {"S-F3", Qt::Key_F3, Qt::ShiftModifier},     {"C-C", Qt::Key_C, Qt::ControlModifier},
        {"C-X", Qt::Key_X, Qt::ControlModifier},     {"C-V", Qt::Key_V, Qt::ControlModifier},
        {"C-Z", Qt::Key_Z, Qt::ControlModifier},     {"C-Y", Qt::Key_Y, Qt::ControlModifier},
        {"CS-Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}, {"C-F", Qt::Key_F, Qt::ControlModifier},
    };
    for (const Named &k : keys) {
        if (token == QLatin1String(k.name)) {
            QWidget *target = QApplication::focusWidget();
            if (!target)
                return false;
            QTest::keyClick(target, k.key, k.mods);
            return true;
        }
    }
    return false;
}

// The button of the grid's window that shows `caption`.
QPushButton *buttonShowing(FlexGrid &grid, const QString &caption)
{
    for (QPushButton *button : grid.window()->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == caption)
            return button;
    }
    return nullptr;
}

} // namespace

QString playKeyScript(FlexGrid &grid, const QString &script)
{
    static const QRegularExpression mouse(QStringLiteral("^(click|dbl)\\((\\d+),(\\d+)\\)$"));
    static const QRegularExpression call(QStringLiteral("^(press|clipboard)\\((.*)\\)$"));
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('"'))) {
            QString text = token.mid(1);
            if (text.isEmpty())
                text = QStringLiteral(" ");
            // Each character goes where the focus is by then: the first one
            // typed on the grid opens the editor, which takes the rest.
            for (QChar c : text) {
                QWidget *target = QApplication::focusWidget();
                if (!target)
                    return token;
                QTest::keyClick(target, c.toLatin1());
                processPendingEvents();
            }
        } else if (const auto m = mouse.match(token); m.hasMatch()) {
            const std::optional<QRect> cell = grid.cellRect(m.captured(2).toInt(), m.captured(3).toInt());
            if (!cell)
                return token;
            const QPoint at = cell->center();
            if (m.captured(1) == QLatin1String("click")) {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
            }
        } else if (const auto m = call.match(token); m.hasMatch()) {
            if (m.captured(1) == QLatin1String("press")) {
                QPushButton *button = buttonShowing(grid, m.captured(2));
                if (!button)
                    return token;
                button->click();
            } else {
                QString text = m.captured(2);
                text.replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\n"), QLatin1String("\n"));
                QGuiApplication::clipboard()->setText(text);
            }
        } else if (!playKey(token)) {
            return token;
        }
        processPendingEvents();
    }
    return {};
}

QString playKeySteps(MainWindowFixture &fx, const KeySteps &steps)
{
    FlexGrid &grid = fx.grid();
    TextBox &editor = fx.editor();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const KeyStep &step = steps[i];
        QStringList wrong;
        const auto expect = [&wrong](const QString &what, const QString &actual, const QString &expected) {
            if (actual != expected)
                wrong << QStringLiteral("%1 %2, expected %3").arg(what, actual, expected);
        };
        if (const QString failed = playKeyScript(grid, step.keys); !failed.isEmpty()) {
            wrong << QStringLiteral("could not play ") + failed;
        } else {
            expect(QStringLiteral("row"), QString::number(grid.Row()), QString::number(step.row));
            expect(QStringLiteral("col"), QString::number(grid.Col()), QString::number(step.col));
            const auto shown = [](const std::optional<QString> &text) {
                return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("hidden");
            };
            expect(QStringLiteral("editor"), shown(editor.Visible() ? std::optional(editor.Text()) : std::nullopt),
                   shown(step.editor));
            for (const QString &check : step.cells.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString where = check.section(QLatin1Char('='), 0, 0);
                const int r = where.section(QLatin1Char(','), 0, 0).toInt();
                const int c = where.section(QLatin1Char(','), 1).toInt();
                expect(QStringLiteral("cell ") + where, QLatin1Char('"') + grid.TextMatrix(r, c) + QLatin1Char('"'),
                       QLatin1Char('"') + check.section(QLatin1Char('='), 1) + QLatin1Char('"'));
            }
            expect(QStringLiteral("status"), fx.statusText(),
                   QStringLiteral("行%1/%2 列%3/%4").arg(grid.Row()).arg(grid.Rows() - 1).arg(grid.Col()).arg(grid.Cols() - 1));
            QWidget *const focus = editor.Visible() ? static_cast<QWidget *>(&editor) : static_cast<QWidget *>(&grid);
            if (QApplication::focusWidget() != focus)
                wrong << QStringLiteral("the focus is not on the %1").arg(editor.Visible() ? QStringLiteral("editor")
                                                                                        : QStringLiteral("grid"));
        }
        if (!wrong.isEmpty()) {
            return QStringLiteral("step %1 of %2 (%3): %4")
                .arg(i + 1)
                .arg(steps.size())
                .arg(step.keys, wrong.join(QStringLiteral("; ")));
        }
    }
    return {};
}
