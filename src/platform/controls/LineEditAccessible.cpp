#include "platform/controls/LineEditAccessible.h"

#include "platform/controls/model/TextBoundaries.h"

#include <QLineEdit>

#include <algorithm>

namespace {

constexpr char kMarker[] = "fonaroClampedTextAccessibility";

TextBoundaries::Unit unitOf(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary: return TextBoundaries::Unit::Character;
    case QAccessible::WordBoundary: return TextBoundaries::Unit::Word;
    case QAccessible::SentenceBoundary: return TextBoundaries::Unit::Sentence;
    default: return TextBoundaries::Unit::Line; // one line, one paragraph, or all of it
    }
}

QString answer(const TextBoundaries::Piece &piece, int *startOffset, int *endOffset)
{
    *startOffset = piece.start;
    *endOffset = piece.end;
    return piece.text;
}

} // namespace

void useClampedTextAccessibility(QLineEdit *edit)
{
    edit->setProperty(kMarker, true);
    // While a reader listens, building the line edit already made Qt's own
    // interface for it; that one goes, so the next question makes ours.
    if (QAccessible::isActive()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
        if (iface && !dynamic_cast<LineEditAccessible *>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

bool usesClampedTextAccessibility(const QObject *object)
{
    return object && qobject_cast<const QLineEdit *>(object) && object->property(kMarker).toBool();
}

LineEditAccessible::LineEditAccessible(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit *LineEditAccessible::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

void *LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LineEditAccessible::shownText() const
{
    const QLineEdit *edit = lineEdit();
    return edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText();
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return shownText();
    if (t == QAccessible::Name) {
        QString name = widget()->accessibleName();
        if (name.isEmpty())
            name = lineEdit()->placeholderText();
        return name;
    }
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    if (!lineEdit()->isReadOnly())
        lineEdit()->setText(text);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.editable = !lineEdit()->isReadOnly();
    st.readOnly = lineEdit()->isReadOnly();
    st.selectableText = true;
    st.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    return st;
}

void LineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = int(lineEdit()->selectionStart());
    *endOffset = *startOffset + int(lineEdit()->selectedText().size());
}

int LineEditAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int length = characterCount();
    const int start = std::clamp(startOffset, 0, length);
    const int end = std::clamp(endOffset, 0, length);
    lineEdit()->setSelection(start, end - start);
}

int LineEditAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(std::clamp(position, 0, characterCount()));
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shownText();
    const int length = int(all.size());
    const int start = std::clamp(startOffset, 0, length);
    const int end = endOffset < 0 ? length : std::clamp(endOffset, start, length);
    return all.mid(start, end - start);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    return answer(TextBoundaries::before(shownText(), offset, unitOf(boundaryType)), startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    return answer(TextBoundaries::after(shownText(), offset, unitOf(boundaryType)), startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    return answer(TextBoundaries::at(shownText(), offset, unitOf(boundaryType)), startOffset, endOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

// Where the character at `offset` is drawn, in screen coordinates: the line
// edit's text starts at its contents' left edge and is scrolled so that the
// caret shows; the caret's own rectangle tells how far.
QRect LineEditAccessible::characterRect(int offset) const
{
    const QLineEdit *edit = lineEdit();
    const QString all = shownText();
    const int length = int(all.size());
    if (length == 0)
        return {};
    const int o = std::clamp(offset, 0, length - 1);
    const QFontMetrics metrics = edit->fontMetrics();
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = metrics.horizontalAdvance(all.left(edit->cursorPosition()));
    const int x = caret.left() - caretX + metrics.horizontalAdvance(all.left(o));
    const QRect local(x, caret.top(), metrics.horizontalAdvance(all.mid(o, 1)), caret.height());
    return QRect(edit->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    QLineEdit *edit = lineEdit();
    const QPoint local = edit->mapFromGlobal(point);
    if (!edit->rect().contains(local))
        return -1;
    return edit->cursorPositionAt(local);
}

QString LineEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run of one style: the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    QLineEdit *edit = lineEdit();
    if (edit->isReadOnly())
        return;
    const QString all = edit->text();
    const int length = int(all.size());
    const int start = std::clamp(startOffset, 0, length);
    const int end = std::clamp(endOffset, start, length);
    edit->setText(all.left(start) + text + all.mid(end));
    edit->setCursorPosition(start + int(text.size()));
}
