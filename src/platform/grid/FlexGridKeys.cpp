// The grid's keyboard and input-method handling.
#include "platform/grid/FlexGrid.h"

#include "platform/controls/CompositionHandOver.h"
#include "platform/controls/KeyCodes.h"
#include "platform/grid/FlexGridPrivate.h"
#include "platform/grid/GridViewLayout.h"
#include "platform/grid/model/GridNavigation.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>

#include <optional>

using namespace FlexGridDetail;

namespace {

std::optional<CursorAction> cursorActionOf(const QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: return CursorAction::Left;
    case Qt::Key_Right: return CursorAction::Right;
    case Qt::Key_Up: return CursorAction::Up;
    case Qt::Key_Down: return CursorAction::Down;
    case Qt::Key_PageUp: return CursorAction::PageUp;
    case Qt::Key_PageDown: return CursorAction::PageDown;
    case Qt::Key_Home: return ctrl ? CursorAction::CtrlHome : CursorAction::Home;
    case Qt::Key_End: return ctrl ? CursorAction::CtrlEnd : CursorAction::End;
    default: return std::nullopt;
    }
}

QString fromCodePoints(const QList<uint> &codePoints, qsizetype from)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData() + from),
                             codePoints.size() - from);
}

} // namespace

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    QPointer<FlexGrid> self(this);
    event->accept();
    ignoringGridErrors([&] {
        Q_EMIT KeyDown(keyCodeOf(event), shiftStateOf(event));
        if (!self)
            return;
        if (event->matches(QKeySequence::SelectAll)) {
            selectAllCells();
            return;
        }
        if (const char32_t typed = typedCharOf(event)) {
            int keyAscii = int(typed);
            Q_EMIT KeyPress(keyAscii);
            return;
        }
        if (const std::optional<CursorAction> action = cursorActionOf(event))
            navigate(*action, event->modifiers() & Qt::ShiftModifier);
        else
            event->ignore(); // modifiers, F-keys: the window may want them
    });
}

void FlexGrid::navigate(CursorAction action, bool extend)
{
    QPointer<FlexGrid> self(this);
    const CellPos target = moveCursor(*this, action);
    // A key that cannot move does nothing, not even collapse the selection.
    if (target == CellPos{Row(), Col()})
        return;
    setCurrentCell(target.row, target.col, extend);
    if (self)
        scrollCurrentCellIntoView();
}

void FlexGrid::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
    QPointer<FlexGrid> self(this);
    if (!event->commitString().isEmpty())
        typeCommittedText(event->commitString());
    if (!self || event->preeditString().isEmpty())
        return;
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    // The grid draws no composition: the text being composed goes where it
    // will land, after the handlers had their chance to open an editor.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == this) {
        ignoringGridErrors([&] {
            Q_EMIT KeyDown(KeyCode::InputMethod, 0);
            if (self)
                Q_EMIT CompositionStart();
        });
        if (!self)
            return;
        focus = QApplication::focusWidget();
        QWidget *editor = d->compositionEditor;
        if (editor && editor->isVisible() && (!focus || focus == this)) {
            d->handOver->begin(editor);
            d->handOver->forward(&composing);
            return;
        }
        if (!focus || focus == this)
            return;
    }
    QCoreApplication::sendEvent(focus, &composing);
}

void FlexGrid::setCompositionEditor(QWidget *editor)
{
    d->compositionEditor = editor;
}

CompositionHandOver &FlexGrid::compositionHandOver() const
{
    return *d->handOver;
}

void FlexGrid::typeCommittedText(const QString &text)
{
    // Each committed character is typed on the grid until a handler takes the
    // focus elsewhere (the cell editor opening with the first character); the
    // rest of the text then goes where the focus went, as the user meant it.
    QPointer<FlexGrid> self(this);
    const QList<uint> codePoints = text.toUcs4();
    ignoringGridErrors([&] {
        for (qsizetype i = 0; i < codePoints.size(); ++i) {
            Q_EMIT KeyDown(KeyCode::InputMethod, 0);
            if (!self)
                return;
            int keyAscii = int(codePoints[i]);
            Q_EMIT KeyPress(keyAscii);
            if (!self)
                return;
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus != this) {
                if (i + 1 < codePoints.size()) {
                    QInputMethodEvent rest;
                    rest.setCommitString(fromCodePoints(codePoints, i + 1));
                    QCoreApplication::sendEvent(focus, &rest);
                }
                return;
            }
        }
    });
}

QVariant FlexGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        // Candidate windows open at the current cell, in the grid's own
        // coordinates.
        const QRect cell = viewLayout().cellRect(Row(), Col()).value_or(QRect(0, 0, 1, 1));
        return cell.translated(viewport()->pos());
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
