#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// A line edit as a reader sees it: an editable text whose text interface
// answers every question at once. Qt's own line-edit interface walks word
// boundaries past the end of the text for ever when asked for the word at
// the caret after the last character; this one clamps every offset into the
// text (TextBoundaries). Used for the line edits marked with
// useClampedTextAccessibility, through the factory that
// installControlAccessibility installs.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit *edit);
    QLineEdit *lineEdit() const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    // What a reader may read: the text, or bullets for a password.
    QString shownText() const;
};

// Marks `edit` for LineEditAccessible (an interface Qt made for it already
// is dropped).
void useClampedTextAccessibility(QLineEdit *edit);
// True for a line edit so marked.
bool usesClampedTextAccessibility(const QObject *object);
