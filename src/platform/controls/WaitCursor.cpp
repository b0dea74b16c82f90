#include "platform/controls/WaitCursor.h"

#include "platform/runtime/Runtime.h"

WaitCursor::WaitCursor(Runtime &runtime)
    : m_runtime(runtime), m_previous(runtime.MousePointer())
{
    show();
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::show()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_previous != MousePointerShape::Hourglass)
        m_runtime.setMousePointer(MousePointerShape::Hourglass);
}

void WaitCursor::restore()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_previous != MousePointerShape::Hourglass)
        m_runtime.setMousePointer(m_previous);
}
