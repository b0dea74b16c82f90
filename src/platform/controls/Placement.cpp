#include "platform/controls/Placement.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

int TwipScale::toPixelsX(double twips) const
{
    return int(std::lround(twips / x));
}

int TwipScale::toPixelsY(double twips) const
{
    return int(std::lround(twips / y));
}

Placement::Placement(QWidget *widget, TwipScale scale)
    : m_widget(widget), m_scale(scale)
{
}

void Placement::setLeft(double twips)
{
    m_left = twips;
    apply();
}

void Placement::setTop(double twips)
{
    m_top = twips;
    apply();
}

void Placement::setWidth(double twips)
{
    m_width = twips;
    apply();
}

void Placement::setHeight(double twips)
{
    m_height = twips;
    apply();
}

void Placement::Move(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    apply();
}

void Placement::apply()
{
    // Edges are rounded rather than sizes, so neighbouring controls placed in
    // twips never gain or lose a pixel between them.
    const int x = m_scale.toPixelsX(m_left);
    const int y = m_scale.toPixelsY(m_top);
    const int right = m_scale.toPixelsX(m_left + std::max(0.0, m_width));
    const int bottom = m_scale.toPixelsY(m_top + std::max(0.0, m_height));
    const QRect rect(x, y, std::max(0, right - x), std::max(0, bottom - y));
    if (m_widget->geometry() != rect) {
        m_widget->setGeometry(rect);
        placementChanged();
    }
}
