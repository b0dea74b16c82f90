#include "platform/runtime/QtMessageBox.h"

#include <QPushButton>

MessageBoxLayout messageBoxLayout(int style)
{
    using B = QMessageBox;
    MessageBoxLayout layout;
    switch (style & 7) {
    case 1:
        layout.buttons = {B::Ok, B::Cancel};
        layout.escapeButton = B::Cancel;
        break;
    case 2:
        layout.buttons = {B::Abort, B::Retry, B::Ignore};
        layout.escapeButton = B::Abort;
        break;
    case 3:
        layout.buttons = {B::Yes, B::No, B::Cancel};
        layout.escapeButton = B::Cancel;
        break;
    case 4:
        layout.buttons = {B::Yes, B::No};
        layout.escapeButton = B::No;
        break;
    case 5:
        layout.buttons = {B::Retry, B::Cancel};
        layout.escapeButton = B::Cancel;
        break;
    default:
        layout.buttons = {B::Ok};
        layout.escapeButton = B::Ok;
        break;
    }

    switch (style & 0x70) {
    case 16: layout.icon = B::Critical; break;
    case 32: layout.icon = B::Question; break;
    case 48: layout.icon = B::Warning; break;
    case 64: layout.icon = B::Information; break;
    default: layout.icon = B::NoIcon; break;
    }

    // A default past the last button falls back to the first.
    const int defaultIndex = (style & 0x300) >> 8;
    layout.defaultButton = layout.buttons.value(defaultIndex, layout.buttons.first());
    layout.stayOnTop = (style & 4096) != 0;
    return layout;
}

int messageBoxAnswer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 0;
    }
}

int showMessageBox(QWidget *parent, const QString &prompt, int style, const QString &title, const QString &detail)
{
    const MessageBoxLayout layout = messageBoxLayout(style);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.setIcon(layout.icon);
    for (const QMessageBox::StandardButton button : layout.buttons)
        box.addButton(button);
    box.setDefaultButton(layout.defaultButton);
    box.setEscapeButton(layout.escapeButton);
    box.setWindowModality(Qt::ApplicationModal);
    if (layout.stayOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    return messageBoxAnswer(clicked == QMessageBox::NoButton ? layout.escapeButton : clicked);
}

int showChoiceBox(QWidget *parent, const QString &prompt, const QStringList &buttons, int defaultButton,
                  int escapeButton, const QString &title)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    box.setIcon(QMessageBox::Question);
    QList<QAbstractButton *> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Roles only place the buttons; the answer is the index.
        const auto role = i == 0 ? QMessageBox::AcceptRole : i == escapeButton ? QMessageBox::RejectRole
                                                                                : QMessageBox::DestructiveRole;
        added << box.addButton(buttons[i], role);
    }
    if (QAbstractButton *preferred = added.value(defaultButton))
        box.setDefaultButton(qobject_cast<QPushButton *>(preferred));
    if (QAbstractButton *escape = added.value(escapeButton))
        box.setEscapeButton(escape);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return chosen >= 0 ? int(chosen) : escapeButton;
}
