#include "platform/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

StatusBarControl::StatusBarControl(QWidget *parent, TwipScale scale)
    : QFrame(parent), Placement(this, scale), m_label(new QLabel(this))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_label->setFrameShape(QFrame::StyledPanel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setObjectName(QStringLiteral("SimpleText"));
    layout->addWidget(m_label);
}

QString StatusBarControl::SimpleText() const
{
    return m_label->text();
}

void StatusBarControl::setSimpleText(const QString &text)
{
    m_label->setText(text);
}
