#include "platform/controls/StatusBarControl.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace {

constexpr int kProgressWidthPixels = 200;

} // namespace

namespace {

constexpr int kRule = 1; // the line along the top, which nothing covers

} // namespace

StatusBarControl::StatusBarControl(QWidget *parent, TwipScale scale)
    : QFrame(parent),
      Placement(this, scale),
      m_label(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_layout(new QHBoxLayout(this))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    m_layout->setContentsMargins(4, kRule, 4, 0);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setObjectName(QStringLiteral("SimpleText"));
    m_layout->addWidget(m_label, 1);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setRange(0, 100);
    m_progress->setFixedWidth(kProgressWidthPixels);
    m_progress->setMaximumHeight(16);
    m_progress->hide();
    m_layout->addWidget(m_progress);
}

void StatusBarControl::showProgress(int percent)
{
    const int value = std::clamp(percent, 0, 100);
    if (m_progress->isVisible() && m_progress->value() == value)
        return;
    m_progress->setValue(value);
    if (!m_progress->isVisible()) {
        m_progress->show();
        m_layout->activate();
        repaint();
    } else {
        m_progress->repaint();
    }
}

void StatusBarControl::hideProgress()
{
    m_progress->hide();
    m_progress->reset();
}

bool StatusBarControl::isProgressShown() const
{
    return !m_progress->isHidden();
}

int StatusBarControl::progressPercent() const
{
    return m_progress->value();
}

void StatusBarControl::addPermanentWidget(QWidget *widget)
{
    m_layout->addWidget(widget, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void StatusBarControl::addBesideProgress(QWidget *widget)
{
    m_layout->insertWidget(m_layout->indexOf(m_progress) + 1, widget, 0, Qt::AlignVCenter);
}

QString StatusBarControl::SimpleText() const
{
    return m_label->text();
}

void StatusBarControl::setSimpleText(const QString &text)
{
    m_label->setText(text);
}

// Only the text moves down: the widgets at the right end stand clear of the
// controls in front and take the bar's whole height.
void StatusBarControl::setTextTopInset(int pixels)
{
    m_label->setContentsMargins(0, std::max(0, pixels - kRule), 0, 0);
}

void StatusBarControl::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // A rule along the top sets the bar off from what lies above it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
}
