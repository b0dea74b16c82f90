#include "platform/controls/CommandButton.h"

CommandButton::CommandButton(QWidget *parent, TwipScale scale, int index)
    : QPushButton(parent), Placement(this, scale), m_index(index)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Q_EMIT Click(m_index); });
}

CommandButton *CommandButton::LoadCopy(int index) const
{
    auto *copy = new CommandButton(parentWidget(), twipScale(), index);
    copy->setObjectName(objectName().section(QLatin1Char('_'), 0, 0) + QLatin1Char('_') + QString::number(index));
    copy->setFont(font());
    copy->setText(text());
    copy->setFocusPolicy(focusPolicy());
    copy->Move(Left(), Top(), Width(), Height());
    copy->hide();
    return copy;
}
